// app/web/web_pace.cpp -- the fixed 60 Hz step over requestAnimationFrame.
#include "app/web/web_pace.h"

namespace webpace {

int FramePacer::framesDue(double nowMs) {
    const double gap = nowMs - last_;
    if (!started_ || gap < 0.0 || gap > MaxGapMs) {
        started_ = true;
        last_ = nowMs;
        owed_ = 0.0;
        return 1;
    }
    last_ = nowMs;
    owed_ += gap;
    // A display a little faster than 60 Hz calls back a little early: half a frame's slack keeps a
    // 60 Hz display at one frame per callback instead of one, none, one.
    int due = 0;
    while (owed_ >= FrameMs * 0.5 && due < MaxCatchUp) {
        owed_ -= FrameMs;
        ++due;
    }
    if (due == MaxCatchUp && owed_ > FrameMs) owed_ = 0.0;
    return due;
}

}  // namespace webpace
