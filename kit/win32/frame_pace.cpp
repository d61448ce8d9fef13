// kit/win32/frame_pace.cpp -- the timer that stands in for a retrace wait that does not wait.
#include "kit/win32/frame_pace.h"

#include <mmsystem.h>

namespace win32kit {

namespace {

// A display that paces presents never lets two through within half a refresh of each other; this
// many in a row says it does not pace at all. A single quick one can follow a missed retrace.
constexpr int QuickPresentsInARow = 4;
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
    lastPresent_ = 0;
    nextPresent_ = 0;
    quickInARow_ = 0;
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
        if (lastPresent_ != 0 && start - lastPresent_ < period_ / 2) {
            if (++quickInARow_ >= QuickPresentsInARow) startTimer();
        } else {
            quickInARow_ = 0;
        }
        lastPresent_ = start;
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
