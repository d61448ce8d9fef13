// kit/win32/frame_pace.cpp -- the timer that stands in for a retrace wait that does not wait.
#include "kit/win32/frame_pace.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <mmsystem.h>

namespace win32kit {

namespace {

// Presents that a display paces come one refresh apart or more, so over a few frames they cannot
// average much less. Watched all the time: a loaded machine hides the missing pace until it is idle.
constexpr int MeasuredFrames = 8;
constexpr int64_t ShortestPacedShare = 9;  // in tenths of a refresh period

// Sleep counts whole milliseconds (with timeBeginPeriod(1) in effect, to the millisecond).
void sleepUntil(kit::Nanoseconds until) {
    const kit::Nanoseconds left = until - kit::steadyNow();
    if (left > 0) Sleep(static_cast<DWORD>((left + 999999) / 1000000));
}

}  // namespace

FramePace::FramePace() { reset(0); }

FramePace::~FramePace() {
    if (fineSleep_) timeEndPeriod(1);
}

void FramePace::reset(int refreshRate) {
    if (refreshRate <= 1) refreshRate = kit::RefreshHold::DefaultRate;
    hold_.setRate(refreshRate);
    hold_.restart();
    period_ = 1000000000 / refreshRate;
    windowStart_ = 0;
    framesInWindow_ = 0;
    byTimer_ = false;
}

void FramePace::retraceWaitFailed() {
    if (!byTimer_) startTimer();
}

void FramePace::startTimer() {
    byTimer_ = true;
    hold_.restart();
    // Sleep's default step is a whole system tick (about 16 ms), as long as a frame.
    if (!fineSleep_) fineSleep_ = timeBeginPeriod(1) == TIMERR_NOERROR;
}

void FramePace::beforePresent() {
    if (!byTimer_) {
        const kit::Nanoseconds start = kit::steadyNow();
        if (windowStart_ == 0) {
            windowStart_ = start;
        } else if (++framesInWindow_ == MeasuredFrames) {
            if ((start - windowStart_) * 10 < period_ * ShortestPacedShare * MeasuredFrames) startTimer();
            windowStart_ = start;
            framesInWindow_ = 0;
        }
        if (!byTimer_) return;
    }
    hold_.beforePresent(sleepUntil);
}

}  // namespace win32kit
