// tests/kit/pace_test.cpp -- the fixed-step pacer on a fake clock and fake displays: 60 steps a
// second at any refresh rate, the newest step at each refresh, and no burst of steps after a stall;
// and unpaced presents held to a refresh rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "kit/pace.h"

namespace {

using kit::FramePacer;
using kit::Nanoseconds;

constexpr Nanoseconds Second = 1000000000;
constexpr Nanoseconds Millisecond = 1000000;

// The two loops a back end runs: one step and a present per pass, the present waiting for the
// display's refresh (SDL); or the display calling back at each refresh (a browser).
enum class Loop { StepThenPresent, PerRefresh };

struct Case {
    int refreshHz;
    Loop loop;
    Nanoseconds lateWake;  // how much later than asked a sleep wakes (SDL_Delay counts whole ms)
};

std::ostream& operator<<(std::ostream& out, const Case& c) {
    return out << c.refreshHz << " Hz, " << (c.loop == Loop::PerRefresh ? "per refresh" : "step then present")
               << ", sleeps wake " << c.lateWake << " ns late";
}

// A display refreshing at a fixed rate, a game whose step takes 2 ms, and the pacer between them.
class Display {
public:
    explicit Display(const Case& c) : case_(c), pacer_([this] { return now_; }) {}

    // Runs the loop until the clock reaches `until`; counts the steps run and the refreshes that
    // showed a step newer than the one before.
    void runUntil(Nanoseconds until) {
        while (now_ < until) case_.loop == Loop::PerRefresh ? refresh() : stepThenPresent();
    }
    // The program gets no time at all (the window lost the focus, the machine was busy).
    void stall(Nanoseconds length) { now_ += length; }

    Nanoseconds now() const { return now_; }
    int steps() const { return steps_; }
    int newFrames() const { return newFrames_; }
    int mostStepsForOneRefresh() const { return mostPerRefresh_; }

private:
    Nanoseconds nextRefresh() const {
        const Nanoseconds period = Second / case_.refreshHz;
        return (now_ / period + 1) * period;
    }
    void runStep() {
        ++steps_;
        ++sinceShown_;
        now_ += 2 * Millisecond;
    }
    void show() {
        mostPerRefresh_ = std::max(mostPerRefresh_, sinceShown_);
        sinceShown_ = 0;
        ++newFrames_;
    }
    void stepThenPresent() {
        runStep();
        if (!pacer_.showStep()) return;
        now_ = nextRefresh();  // the present waits for the refresh
        show();
        pacer_.awaitStep([this](Nanoseconds until) { now_ = std::max(now_, until + case_.lateWake); });
    }
    void refresh() {
        now_ = nextRefresh();
        const Nanoseconds start = now_;
        const int due = pacer_.stepsDue();
        for (int i = 0; i < due; ++i) runStep();
        if (due > 0) show();
        now_ = start;  // the steps are quicker than the refresh
    }

    Case case_;
    Nanoseconds now_ = 5 * Second;  // a monotonic clock starts anywhere
    FramePacer pacer_;
    int steps_ = 0;
    int newFrames_ = 0;
    int sinceShown_ = 0;
    int mostPerRefresh_ = 0;
};

class Pace : public ::testing::TestWithParam<Case> {};

TEST_P(Pace, SixtyStepsASecondAndNormalPaceAfterAStall) {
    const Case c = GetParam();
    Display display(c);
    display.runUntil(display.now() + Second);
    // 60 a second, fixed to the clock: late wakes do not add up to drift.
    int before = display.steps();
    int framesBefore = display.newFrames();
    Nanoseconds from = display.now();
    display.runUntil(from + 10 * Second);
    EXPECT_NEAR(display.steps() - before, 600, 1);
    // Every refresh shows the newest step: as many new pictures as refreshes, or as steps.
    EXPECT_NEAR(display.newFrames() - framesBefore, 10 * std::min(c.refreshHz, 60), 1);
    EXPECT_LE(display.mostStepsForOneRefresh(), c.refreshHz >= 60 ? 1 : 2);

    display.stall(2 * Second);
    before = display.steps();
    from = display.now();
    display.runUntil(from + 100 * Millisecond);
    EXPECT_LE(display.steps() - before, 7) << "a burst of catch-up steps after the stall";
    display.runUntil(from + 10 * Second);
    EXPECT_NEAR(display.steps() - before, 600, 2);
}

INSTANTIATE_TEST_SUITE_P(Displays, Pace,
                         ::testing::Values(Case{144, Loop::StepThenPresent, 0},
                                           Case{144, Loop::StepThenPresent, 999 * 1000},
                                           Case{60, Loop::StepThenPresent, 0},
                                           Case{50, Loop::StepThenPresent, 0},
                                           Case{50, Loop::StepThenPresent, 999 * 1000},
                                           Case{144, Loop::PerRefresh, 0}, Case{60, Loop::PerRefresh, 0},
                                           Case{50, Loop::PerRefresh, 0}));

// A display that lets presents through at once, held to its rate: a game that could present every
// millisecond presents `rate` times a second, and after a slow frame goes on at the rate, not in a
// burst.
TEST(RefreshHold, HoldsUnpacedPresentsToTheRate) {
    const struct {
        int rate;
        int expected;  // presents a second
    } cases[] = {{60, 60}, {144, 144}, {0, 60}, {1, 60}};
    for (const auto& c : cases) {
        Nanoseconds now = 0;
        kit::RefreshHold hold([&now] { return now; });
        hold.setRate(c.rate);
        const auto sleepUntil = [&now](Nanoseconds until) { now = std::max(now, until); };
        const auto presentsWithin = [&](Nanoseconds length) {
            int presents = 0;
            for (const Nanoseconds end = now + length; now < end; now += Millisecond / 10) {
                hold.beforePresent(sleepUntil);
                ++presents;
            }
            return presents;
        };
        EXPECT_NEAR(presentsWithin(10 * Second), 10 * c.expected, 1) << c.rate << " Hz";
        now += 200 * Millisecond;  // a slow frame
        EXPECT_LE(presentsWithin(50 * Millisecond), c.expected / 20 + 2) << c.rate << " Hz, after a slow frame";
    }
}

}  // namespace
