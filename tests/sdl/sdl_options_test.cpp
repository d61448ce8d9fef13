// tests/sdl/sdl_options_test.cpp -- the Linux programs' command line and where they find their data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/sdl/data_folder.h"
#include "app/sdl/sdl_options.h"

namespace {

namespace fs = std::filesystem;
using Request = sdlapp::Options::Request;

// Table-driven: each row is one command line, parsed into a fresh Options, so no setting carries
// over from the row before. The checks are EXPECTs, so a failing row is reported and the remaining
// rows still run.
TEST(SdlOptions, ReadsEachOptionAndRefusesTheRest) {
    struct Case {
        std::vector<const char*> arguments;
        bool ok;
        Request request;
        int scale;
        sdlkit::Pace pace;
        // A fragment the error text must contain. An empty fragment is found in every string, so
        // rows using "" put no condition on the error.
        const char* says;
        // Last and defaulted, so only rows that expect a map path need to spell it out.
        const char* map = "";
    };
    const Case cases[] = {
        {{}, true, Request::Play, 1, sdlkit::Pace::Fixed60, ""},
        {{"--help"}, true, Request::Help, 1, sdlkit::Pace::Fixed60, ""},
        {{"--version"}, true, Request::Version, 1, sdlkit::Pace::Fixed60, ""},
        {{"--scale", "3", "--pace", "display"}, true, Request::Play, 3, sdlkit::Pace::Display, ""},
        {{"--pace", "display", "--pace", "fixed"}, true, Request::Play, 1, sdlkit::Pace::Fixed60, ""},
        {{"--scale", "8"}, true, Request::Play, 8, sdlkit::Pace::Fixed60, ""},
        {{"--scale", "0"}, false, Request::Play, 1, sdlkit::Pace::Fixed60, "--scale takes"},
        {{"--scale", "9"}, false, Request::Play, 1, sdlkit::Pace::Fixed60, "--scale takes"},
        {{"--scale", "2x"}, false, Request::Play, 1, sdlkit::Pace::Fixed60, "--scale takes"},
        {{"--scale"}, false, Request::Play, 1, sdlkit::Pace::Fixed60, "--scale needs a value"},
        {{"--pace", "120"}, false, Request::Play, 1, sdlkit::Pace::Fixed60, "--pace takes"},
        {{"--fill", "--scale", "2"}, true, Request::Play, 2, sdlkit::Pace::Fixed60, ""},
        {{"--fullscreen"}, false, Request::Play, 1, sdlkit::Pace::Fixed60, "unknown option '--fullscreen'"},
        {{"--map", "level.tmx", "--scale", "2"}, true, Request::Play, 2, sdlkit::Pace::Fixed60, "", "level.tmx"},
        {{"--map"}, false, Request::Play, 1, sdlkit::Pace::Fixed60, "--map needs a file"},
    };
    for (const Case& c : cases) {
        // The program's name takes slot 0 as in a real argv, so the row without arguments passes a
        // count of 1 and the "--scale 3 --pace display" row a count of 5.
        std::vector<const char*> argv{"quazo"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        sdlapp::Options options;
        std::string error;
        const std::string line = ::testing::PrintToString(c.arguments);
        EXPECT_EQ(sdlapp::parseOptions(static_cast<int>(argv.size()), argv.data(), options, error), c.ok) << line;
        EXPECT_NE(error.find(c.says), std::string::npos) << line << ": " << error;
        // For refused rows the request, scale and pace columns are only fillers; what the options
        // hold after a failure is not compared.
        if (!c.ok) continue;
        EXPECT_EQ(options.request, c.request) << line;
        EXPECT_EQ(options.scale, c.scale) << line;
        EXPECT_EQ(options.pace, c.pace) << line;
        EXPECT_EQ(options.mapPath, c.map) << line;
        // Searching for a std::string compares text; two const char* would compare addresses. The
        // expected scaling follows from the row's own arguments, so it needs no column.
        const bool fill = std::find(c.arguments.begin(), c.arguments.end(), std::string("--fill")) != c.arguments.end();
        EXPECT_EQ(options.scaling, fill ? sdlkit::Scaling::Fill : sdlkit::Scaling::Whole) << line;
    }
    // The space after the name makes sure the given name is printed whole, with nothing appended
    // to it.
    EXPECT_NE(sdlapp::usageText("quazo-crowd").find("usage: quazo-crowd "), std::string::npos);
}

class DataFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at once out of each other's tree.
        root = fs::temp_directory_path() / ("quazo-data-folder-" + std::to_string(::getpid()));
        fs::create_directories(root / "bin");
        fs::create_directories(root / "share/quazo");
    }
    void TearDown() override { fs::remove_all(root); }
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next call looks for it.
    void touch(const fs::path& path) { std::ofstream(path) << "map"; }
    fs::path root;
};

TEST_F(DataFolder, BesideTheProgramFirstThenTheShareFolder) {
    // The results are compared as plain strings, so the closing slash matters and "../" stays
    // unresolved in the expected path.
    const std::string bin = (root / "bin").string() + "/";
    // Nowhere: the program's folder, where the start then names the missing map.
    EXPECT_EQ(sdlapp::chooseDataFolder(bin, "../share/quazo"), bin);
    // The steps build on each other: the map is first nowhere, then only in the share folder, then
    // in both.
    touch(root / "share/quazo/Map.fmp");
    EXPECT_EQ(sdlapp::chooseDataFolder(bin, "../share/quazo"), bin + "../share/quazo/");
    // With an empty share path the program's folder is chosen, although the map still lies only in
    // the share folder.
    EXPECT_EQ(sdlapp::chooseDataFolder(bin, ""), bin);
    touch(root / "bin/Map.fmp");
    EXPECT_EQ(sdlapp::chooseDataFolder(bin, "../share/quazo"), bin);
}

}  // namespace
