// kit/pace.h -- the game's steps at 60 a second on a monotonic clock, whatever the display's refresh
// rate. Platform-neutral: the back end that presents the frames asks it when to run the next step.
#pragma once

#include <cstdint>
#include <functional>

namespace kit {

// A time on a monotonic clock, in nanoseconds; only differences count.
using Nanoseconds = int64_t;
using MonotonicClock = std::function<Nanoseconds()>;

// std::chrono::steady_clock's time.
Nanoseconds steadyNow();

// Step k falls due at start + k / 60 s, counted from the first step, so sleeps that wake late never
// add up to drift. More than MaxStepsPerRefresh due at once is a stall (the window lost the focus, a
// frame took long, the display was switched): the count then starts again at that moment, one step,
// and the game goes on at its normal pace with no burst of catch-up steps.
class FramePacer {
public:
    static constexpr int StepsPerSecond = 60;
    // A display slower than 20 Hz falls behind instead of showing every third step only.
    static constexpr int MaxStepsPerRefresh = 3;

    explicit FramePacer(MonotonicClock clock = steadyNow);

    // Forgets the count; the next call starts it again. A back end calls it after a display switch.
    void restart();

    // For a loop driven by the display's refreshes (a browser's animation frames): the steps to run
    // before this refresh, usually 0 or 1 (2 at times below 60 Hz); show the newest. The first call
    // answers 1.
    int stepsDue();

    // For a loop that runs one step per pass and presents it, where a present may wait for the
    // display's refresh (the SDL back end). showStep, called before the step just run is presented:
    // false when a later step is due for the same refresh, so this one is not shown. awaitStep, called
    // after a step was shown: sleeps through `sleepUntil` until the next step falls due. The first
    // shown step starts the count.
    bool showStep();
    void awaitStep(const std::function<void(Nanoseconds until)>& sleepUntil);

    // When the next step falls due; the start of the count is its first step.
    Nanoseconds nextStepAt() const;

private:
    void begin(Nanoseconds now);
    // Steps due by `now` that were not yet handed out.
    int64_t dueBy(Nanoseconds now) const;

    MonotonicClock clock_;
    bool started_ = false;
    Nanoseconds start_ = 0;
    int64_t handedOut_ = 0;  // steps of this count handed out to run
    int unshown_ = 0;        // steps of the step loop to run before the next one shown
};

// Presents held to a display's refresh rate with sleeps, where the display lets them through unpaced
// (a software renderer, a virtual X server, a retrace wait that returns at once): each one period
// after the one before. The first, or one that comes more than a period late, starts the count again
// from that moment, so a slow frame is not made up for with presents back to back.
class RefreshHold {
public:
    static constexpr int DefaultRate = 60;

    explicit RefreshHold(MonotonicClock clock = steadyNow);

    // The display's rate in Hz, 0 or 1 when unknown (then 60). A changed rate starts a new count.
    void setRate(int hertz);
    void restart() { started_ = false; }

    // Called before each present: sleeps through `sleepUntil` until the present is due.
    void beforePresent(const std::function<void(Nanoseconds until)>& sleepUntil);

private:
    MonotonicClock clock_;
    int rate_ = DefaultRate;
    Nanoseconds period_;
    bool started_ = false;
    Nanoseconds next_ = 0;  // when the next present is due
};

}  // namespace kit
