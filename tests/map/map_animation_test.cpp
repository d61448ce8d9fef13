// tests/map/map_animation_test.cpp -- block animations step by their type, delay and signed countdown.
#include <gtest/gtest.h>

#include <string>

#include "map_fixtures.h"

using namespace maptest;

namespace {

// Frames A, B, C are blocks 1, 2, 3 (flags 1, 2, 3); the animated cell is (1, 1).
struct AnimatedMap {
    // The map has four blocks, 0 to 3, so frames may be 3 at most. The result of the load is kept
    // in a field because a gtest ASSERT cannot be used in a constructor; each test has to check it
    // before it reads a frame.
    AnimatedMap(uint8_t type, uint8_t delay, int frames) : screen(16) {
        CMapWriter w = gradientMap(4, 4, 4);
        std::vector<int> list;
        for (int f = 0; f < frames; ++f) list.push_back(1 + f);
        w.addAnimation(MapAnimation{type, delay, list, 0});
        w.setAnimation(1, 1, 0);
        loaded = loadBytes(map, screen.screen, w.bytes()) == 0;
        map.resetAnimations();
    }
    char frame() const { return static_cast<char>('A' + map.blockAt(1, 1).flags - 1); }

    // The screen stands before the map so that it is built first and destroyed last, outliving the
    // map loaded with it.
    TestScreen screen;
    CTileMap map;
    bool loaded = false;
};

struct Steps {
    const char* name;
    uint8_t type;
    uint8_t delay;
    int frames;
    const char* shown;  // after the reset, then after each tick
};

// A delay of d holds a frame for d + 1 ticks: with delay 2 the third tick brings B. Delays from
// 129 up are negative as a signed byte (129 is -127), so nothing is waited for. Backward types
// start at the last frame after a reset. Types 7, 8 and 9 are states that 6, 5 and 3 pass into
// while running, and a reset turns them back, which is why their rows begin like those of the base
// types.
const Steps steps[] = {
    {"loop forward, delay 2", 1, 2, 3, "AAABBBCCCA"},
    {"loop backward", 2, 0, 3, "CBACB"},
    {"once", 3, 0, 2, "ABAAA"},
    {"once and hold", 4, 0, 3, "ABCCC"},
    {"ping-pong", 5, 0, 3, "ABCBABC"},
    {"reverse ping-pong", 6, 0, 3, "CBABCB"},
    {"reverse ping-pong forward phase resets to backward", 7, 0, 3, "CBAB"},
    {"ping-pong backward phase resets to forward", 8, 0, 3, "ABCB"},
    {"finished once is armed again", 9, 0, 2, "ABAA"},
    {"none", 0, 0, 3, "AAAA"},
    {"ping-pong of one frame", 5, 0, 1, "AAAA"},
    {"reverse ping-pong of one frame", 6, 0, 1, "AAAA"},
    {"loop of one frame", 1, 0, 1, "AAA"},
    {"delay 129 steps every tick", 1, 129, 3, "ABCAB"},
    {"delay 255 steps every tick", 2, 255, 3, "CBAC"},
    {"unknown type never steps", 10, 0, 3, "AAA"},
};

}  // namespace

TEST(MapAnimation, StepsByType) {
    for (const Steps& row : steps) {
        AnimatedMap m(row.type, row.delay, row.frames);
        ASSERT_TRUE(m.loaded) << row.name;
        std::string shown(1, m.frame());
        // The first letter is taken before any tick, so a string of n letters runs n - 1 ticks.
        for (size_t tick = 1; tick < std::string(row.shown).size(); ++tick) {
            m.map.updateAnimations();
            shown += m.frame();
        }
        EXPECT_EQ(shown, row.shown) << row.name;
    }
}

TEST(MapAnimation, Delay128StepsEvery129Ticks) {
    AnimatedMap m(1, 128, 3);
    ASSERT_TRUE(m.loaded);
    // As a signed byte 128 is -128, and one less wraps round to 127 instead of staying negative.
    // From there it takes 128 more ticks to fall below zero, 129 in all, while the neighbouring
    // delay 129 steps on every tick.
    for (int tick = 1; tick <= 128; ++tick) m.map.updateAnimations();
    EXPECT_EQ(m.frame(), 'A');
    m.map.updateAnimations();
    EXPECT_EQ(m.frame(), 'B');
    for (int tick = 1; tick <= 129; ++tick) m.map.updateAnimations();
    EXPECT_EQ(m.frame(), 'C');
}

TEST(MapAnimation, ResetArmsAFinishedOnceAgain) {
    AnimatedMap m(3, 0, 2);
    ASSERT_TRUE(m.loaded);
    // The first tick shows B, the second returns to A, and the third changes nothing more. Being
    // finished is recorded in the type itself, 3 becoming 9, so the reset must write 3 back or the
    // animation would stay still.
    for (int tick = 0; tick < 3; ++tick) m.map.updateAnimations();
    EXPECT_EQ(m.map.animations()[0].type, 9);
    m.map.resetAnimations();
    EXPECT_EQ(m.map.animations()[0].type, 3);
    m.map.updateAnimations();
    EXPECT_EQ(m.frame(), 'B');
}

TEST(MapAnimation, CollisionFlagsFollowTheFrameAndStaticCellsStayPut) {
    AnimatedMap m(1, 0, 3);
    ASSERT_TRUE(m.loaded);
    uint8_t before = m.map.blockAt(2, 1).flags;
    m.map.updateAnimations();
    EXPECT_EQ(m.map.blockAt(1, 1).flags, 2);
    EXPECT_EQ(m.map.blockAt(2, 1).flags, before);
}

TEST(MapAnimation, AMapWithoutAnimationsIgnoresTheCalls) {
    TestScreen s(16);
    CTileMap map;
    ASSERT_EQ(loadBytes(map, s.screen, gradientMap(4, 4).bytes()), 0);
    map.resetAnimations();
    map.updateAnimations();
    // Cell (3, 3) holds block (3 + 3 * 3) % 8 = 4, whose flags equal its number.
    EXPECT_EQ(map.blockAt(3, 3).flags, (3 + 9) % 8);
}

// quazo-map render --ticks N stepped every animation N times (a million ticks of 100 000 animations
// did not end in two minutes); the jump must leave exactly what the ticks leave, for every type,
// delay, length and starting frame, from the file's own state, after a reset and part way through.
TEST(MapAnimation, AdvanceLeavesWhatTheTicksLeave) {
    CMapWriter w = gradientMap(4, 4, 6);
    for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
        for (int delay : {0, 1, 3, 127, 128, 129, 254, 255})
            for (int frames = 1; frames <= 5; frames += frames < 3 ? 1 : 2)
                for (int start = 0; start < frames; ++start) {
                    std::vector<int> list;
                    for (int f = 0; f < frames; ++f) list.push_back(1 + f);
                    w.addAnimation(MapAnimation{static_cast<uint8_t>(type), static_cast<uint8_t>(delay), list, start});
                }
    w.setAnimation(1, 1, 0);
    const std::vector<uint8_t> bytes = w.bytes();
    TestScreen s(16);
    // Both maps must come from the same bytes, as the loop indexes b by the size of a. Type is
    // compared because it changes during a run, and countdown because a jump that ends in the
    // middle of a wait must leave the same remainder.
    const auto same = [](const CTileMap& a, const CTileMap& b) {
        for (size_t i = 0; i < a.animations().size(); ++i) {
            const CTileMap::AnimRecord& x = a.animations()[i];
            const CTileMap::AnimRecord& y = b.animations()[i];
            if (x.type != y.type || x.current != y.current || x.countdown != y.countdown) return false;
        }
        return true;
    };
    // From the file's state (-1), or after a reset and that many ticks.
    for (int ticksBefore : {-1, 0, 1, 6, 130}) {
        CTileMap stepped;
        ASSERT_EQ(loadBytes(stepped, s.screen, bytes), 0);
        const auto start = [&](CTileMap& map) {
            if (ticksBefore < 0) return;
            map.resetAnimations();
            for (int t = 0; t < ticksBefore; ++t) map.updateAnimations();
        };
        start(stepped);
        int ticks = 0;
        // The targets must ascend: the stepped map is carried on from one to the next and cannot
        // go back. Those around 129 and 258 lie on either side of the first and second step of
        // delay 128. The jumped map is loaded afresh for each target, so that it gets there in a
        // single call.
        for (int target : {0, 1, 2, 3, 4, 5, 8, 127, 128, 129, 130, 131, 258, 259, 1000, 2053}) {
            for (; ticks < target; ++ticks) stepped.updateAnimations();
            CTileMap jumped;
            ASSERT_EQ(loadBytes(jumped, s.screen, bytes), 0);
            start(jumped);
            jumped.advanceAnimations(target);
            EXPECT_TRUE(same(stepped, jumped)) << "from " << ticksBefore << ", " << target << " ticks";
        }
    }
}
