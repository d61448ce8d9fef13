// app/web/web_pace.h -- the browser's fixed step: 60 game frames a second out of
// requestAnimationFrame callbacks, whatever the display's rate.
#pragma once

namespace webpace {

constexpr double FrameMs = 1000.0 / 60.0;
// Frames one callback may run to catch up; more than that is a stall, not a rate to keep.
constexpr int MaxCatchUp = 4;
// A longer gap between callbacks (a hidden tab, a paused debugger) resumes without a burst.
constexpr double MaxGapMs = 250.0;

class FramePacer {
public:
    // Game frames due at `nowMs` (a monotonic clock in milliseconds). The first call, and the first
    // after a long gap or a reset, starts counting afresh and runs one frame.
    int framesDue(double nowMs);
    // The next call starts afresh (the game was paused).
    void reset() { started_ = false; }

private:
    bool started_ = false;
    double last_ = 0.0;
    double owed_ = 0.0;  // milliseconds of game time not yet run
};

}  // namespace webpace
