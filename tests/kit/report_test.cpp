// tests/kit/report_test.cpp -- text cut for messages and the window title: never inside a UTF-8
// character.
#include <gtest/gtest.h>

#include <string>

#include "kit/report.h"

namespace {

TEST(Shortened, CutsBetweenCharactersAndSaysSo) {
    struct Case {
        const char* text;
        size_t most;
        const char* shown;
    } cases[] = {
        {"level.tmx", 9, "level.tmx"},                     // it fits: as it is
        {"level.tmx", 5, "level..."},
        {"Städte/level.tmx", 3, "St..."},                  // 'ä' is two bytes: cut before it
        {"Städte/level.tmx", 4, "Stä..."},
        {"\xe5\x9c\xb0\xe5\x9b\xbe.tmx", 4, "\xe5\x9c\xb0..."},  // three-byte characters
        {"\xe5\x9c\xb0", 2, "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kit::shortened(c.text, c.most), c.shown);
    }
}

}  // namespace
