// kit/win32/frame_pace.h -- keeps presents to the display's refresh rate where the retrace wait does
// not wait (Wine's WaitForVerticalBlank returns at once; some drivers answer it with an error).
#pragma once

#include <cstdint>

#include "kit/pace.h"

namespace win32kit {

// The game counts its pace in frames, so a display that lets presents through unpaced would run it
// as fast as the processor goes. The Screen tells this object about each present; once presents are
// seen to come faster than the refresh rate over a few frames, or the retrace wait fails, it holds
// each present to the refresh rate with a timer and sleeps in between. Where the wait works it never
// sleeps.
class FramePace {
public:
    FramePace();
    ~FramePace();
    FramePace(const FramePace&) = delete;
    FramePace& operator=(const FramePace&) = delete;

    // A new display set-up: its refresh rate in Hz (0 or 1: unknown, taken as 60) and a fresh look at
    // whether its waits work.
    void reset(int refreshRate);

    // Whether the windowed present should still call WaitForVerticalBlank.
    bool usesRetraceWait() const { return !byTimer_; }
    // The retrace wait answered an error: from now on the timer keeps the pace.
    void retraceWaitFailed();
    // Called at the start of every waiting present: sleeps until the frame is due when the timer
    // keeps the pace, else watches how far apart presents come.
    void beforePresent();

private:
    void startTimer();

    kit::RefreshHold hold_;
    kit::Nanoseconds period_ = 0;       // of one refresh
    kit::Nanoseconds windowStart_ = 0;  // the first present of the frames being measured
    int framesInWindow_ = 0;
    bool byTimer_ = false;
    bool fineSleep_ = false;  // timeBeginPeriod(1) in effect
};

}  // namespace win32kit
