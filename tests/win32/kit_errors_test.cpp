// tests/win32/kit_errors_test.cpp -- the error boxes name DirectDraw and DirectSound codes as the
// headers spell them.
#include "kit/win32/win32_kit.h"

#include <mmsystem.h>
#include <dsound.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Feeds codes from the DirectDraw and DirectSound headers to the kit's two naming functions and
// compares the text they return. Both tests also pass 0x12345678, a value neither is expected to
// know, to reach the fallback name.
TEST(ErrorNames, DirectDrawCodesByTheirHeaderNames) {
    struct Case {
        HRESULT code;
        const char* name;
    };
    // DDERR_GENERIC and DDERR_OUTOFMEMORY share their values with COM's E_FAIL and E_OUTOFMEMORY,
    // so the lookup has to answer with the DirectDraw spelling.
    const Case cases[] = {
        {DDERR_SURFACELOST, "DDERR_SURFACELOST"},   {DDERR_UNSUPPORTEDMODE, "DDERR_UNSUPPORTEDMODE"},
        {DDERR_OUTOFMEMORY, "DDERR_OUTOFMEMORY"},   {DDERR_INVALIDRECT, "DDERR_INVALIDRECT"},
        {DDERR_GENERIC, "DDERR_GENERIC"},           {DDERR_UNSUPPORTED, "DDERR_UNSUPPORTED"},
        {DDERR_NOEXCLUSIVEMODE, "DDERR_NOEXCLUSIVEMODE"}, {static_cast<HRESULT>(0x12345678), "Unknown Error"},
    };
    // Going through std::string compares characters, not pointers.
    for (const Case& c : cases) EXPECT_EQ(std::string(win32kit::directDrawErrorName(c.code)), c.name);
}

TEST(ErrorNames, DirectSoundCodesByTheirHeaderNames) {
    EXPECT_EQ(std::string(win32kit::directSoundErrorName(DSERR_NODRIVER)), "DSERR_NODRIVER");
    EXPECT_EQ(std::string(win32kit::directSoundErrorName(DSERR_ALLOCATED)), "DSERR_ALLOCATED");
    EXPECT_EQ(std::string(win32kit::directSoundErrorName(static_cast<HRESULT>(0x12345678))), "Unknown Error");
}

}  // namespace
