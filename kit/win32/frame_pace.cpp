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
constexpr int DefaultRefreshRate = 60;

int64_t now() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

}  // namespace

FramePace::FramePace() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    frequency_ = frequency.QuadPart > 0 ? frequency.QuadPart : 1000;
    reset(0);
}

FramePace::~FramePace() {
    if (fineSleep_) timeEndPeriod(1);
}

void FramePace::reset(int refreshRate) {
    if (refreshRate <= 1) refreshRate = DefaultRefreshRate;
    period_ = frequency_ / refreshRate;
    windowStart_ = 0;
    framesInWindow_ = 0;
    nextPresent_ = 0;
    byTimer_ = false;
}

void FramePace::retraceWaitFailed() {
    if (!byTimer_) startTimer();
}

void FramePace::startTimer() {
    byTimer_ = true;
    nextPresent_ = 0;
    // Sleep's default step is a whole system tick (about 16 ms), as long as a frame.
    if (!fineSleep_) fineSleep_ = timeBeginPeriod(1) == TIMERR_NOERROR;
}

void FramePace::beforePresent() {
    const int64_t start = now();
    if (!byTimer_) {
        if (windowStart_ == 0) {
            windowStart_ = start;
        } else if (++framesInWindow_ == MeasuredFrames) {
            if ((start - windowStart_) * 10 < period_ * ShortestPacedShare * MeasuredFrames) startTimer();
            windowStart_ = start;
            framesInWindow_ = 0;
        }
        if (!byTimer_) return;
    }
    if (nextPresent_ == 0 || start > nextPresent_ + period_) {
        nextPresent_ = start + period_;  // the first timed frame, or far behind: count again from here
        return;
    }
    if (start < nextPresent_) {
        const int64_t waitMs = (nextPresent_ - start) * 1000 / frequency_;
        if (waitMs > 0) Sleep(static_cast<DWORD>(waitMs));
    }
    nextPresent_ += period_;
}

}  // namespace win32kit
