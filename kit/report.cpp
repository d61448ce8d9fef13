// kit/report.cpp -- notices on standard error.
#include "kit/report.h"

#include <cstdio>

namespace kit {

namespace {
std::string g_programName = "quazo";
}  // namespace

void setProgramName(const std::string& name) {
    // argv[0] may carry a folder; the notice names the program only.
    const size_t slash = name.find_last_of("/\\");
    g_programName = slash == std::string::npos ? name : name.substr(slash + 1);
}

const std::string& programName() { return g_programName; }

void notice(const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", g_programName.c_str(), text.c_str());
    std::fflush(stderr);
}

std::string shortened(const std::string& text, size_t most) {
    if (text.size() <= most) return text;
    size_t end = most;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end) + "...";
}

}  // namespace kit
