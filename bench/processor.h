// bench/processor.h -- what the figures were measured on: the processor's name, vendor, family and
// features, and the chunk copy the kit chose (or was told to use), printed before the benchmarks.
#pragma once

namespace bench {

// Takes --copy-path=NAME out of the arguments and uses that path (as QUAZO_COPY_PATH does); false
// after saying why, for a path that does not exist or does not run here.
bool takeCopyPathArgument(int& argc, char** argv);

void printProcessor();

}  // namespace bench
