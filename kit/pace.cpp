// kit/pace.cpp -- the fixed-step pacer.
#include "kit/pace.h"

#include <chrono>
#include <utility>

namespace kit {

namespace {

constexpr int64_t NanosecondsPerSecond = 1000000000;

// The first moment step `step` is due after the start (rounded up, so that stepsWithin counts it
// there), split so that neither product overflows in years of play.
Nanoseconds stepOffset(int64_t step) {
    constexpr int64_t Rate = FramePacer::StepsPerSecond;
    return step / Rate * NanosecondsPerSecond + (step % Rate * NanosecondsPerSecond + Rate - 1) / Rate;
}

// Steps that fall due within `elapsed` after the start, the one at the start included.
int64_t stepsWithin(Nanoseconds elapsed) {
    if (elapsed < 0) return 0;
    return elapsed / NanosecondsPerSecond * FramePacer::StepsPerSecond +
           elapsed % NanosecondsPerSecond * FramePacer::StepsPerSecond / NanosecondsPerSecond + 1;
}

}  // namespace

Nanoseconds steadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

FramePacer::FramePacer(MonotonicClock clock) : clock_(std::move(clock)) {}

void FramePacer::restart() {
    started_ = false;
    unshown_ = 0;
}

void FramePacer::begin(Nanoseconds now) {
    started_ = true;
    start_ = now;
    handedOut_ = 1;
}

int64_t FramePacer::dueBy(Nanoseconds now) const {
    const int64_t due = stepsWithin(now - start_) - handedOut_;
    return due > 0 ? due : 0;
}

Nanoseconds FramePacer::nextStepAt() const { return start_ + stepOffset(handedOut_); }

int FramePacer::stepsDue() {
    const Nanoseconds now = clock_();
    if (!started_ || dueBy(now) > MaxStepsPerRefresh) {
        begin(now);
        return 1;
    }
    const int due = static_cast<int>(dueBy(now));
    handedOut_ += due;
    return due;
}

bool FramePacer::showStep() {
    if (unshown_ == 0) return true;
    --unshown_;
    return false;
}

void FramePacer::awaitStep(const std::function<void(Nanoseconds until)>& sleepUntil) {
    // The step just shown counts as handed out; after a stall it becomes the first of a new count.
    Nanoseconds now = clock_();
    if (!started_ || dueBy(now) > MaxStepsPerRefresh) begin(now);
    while (dueBy(now) == 0) {
        sleepUntil(nextStepAt());
        now = clock_();
        if (dueBy(now) > MaxStepsPerRefresh) begin(now);  // slept through a stall (a suspend)
    }
    const int due = static_cast<int>(dueBy(now));
    handedOut_ += due;
    unshown_ = due - 1;
}

RefreshHold::RefreshHold(MonotonicClock clock)
    : clock_(std::move(clock)), period_(NanosecondsPerSecond / DefaultRate) {}

void RefreshHold::setRate(int hertz) {
    if (hertz <= 1) hertz = DefaultRate;
    if (hertz == rate_) return;
    rate_ = hertz;
    period_ = NanosecondsPerSecond / hertz;
    started_ = false;
}

void RefreshHold::beforePresent(const std::function<void(Nanoseconds until)>& sleepUntil) {
    const Nanoseconds now = clock_();
    if (!started_ || now > next_ + period_) {
        started_ = true;
        next_ = now + period_;
        return;
    }
    if (now < next_) sleepUntil(next_);
    next_ += period_;
}

}  // namespace kit
