// kit/report.h -- one-line notices on standard error, under the program's name.
#pragma once

#include <cstddef>
#include <string>

namespace kit {

// The name notices start with ("quazo", "quazo-replay"); each program's main sets it once.
void setProgramName(const std::string& name);
const std::string& programName();

// "NAME: text" on standard error, for what a player should know that stops nothing: a sheet or a
// sound that cannot be read, no audio device, no SoundFont. A Windows program has no standard error,
// so there it goes nowhere and the program behaves as before.
void notice(const std::string& text);

// At most `most` bytes of text, cut before a whole UTF-8 character and marked "..." when cut: a
// message quoting a stranger's file, or a window title, stays short and valid UTF-8.
std::string shortened(const std::string& text, size_t most);

}  // namespace kit
