// tests/data/datagen_test.cpp -- the generator makes the same bytes on every run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "data_files.h"

namespace {

#ifdef QUAZO_DATAGEN_PATH
namespace fs = std::filesystem;

// Everything but the level, which the build imports from level/level.tmx.
const char* const outputs[] = {"Hero.BMP", "Bullet.BMP", "Explosio.BMP", "Music.Mid", "BLASTER.WAV", "SPLASH.bmp", "APPICON.ico"};

// Owns a fresh folder for one run of the generator and deletes it with its contents at scope end,
// also when an ASSERT leaves the test early.
struct TempDir {
    TempDir() {
        char pattern[] = "/tmp/quazo-datagen-XXXXXX";
        // mkdtemp writes the chosen name into the pattern itself, so the pattern must be a
        // writable array; path keeps its own copy.
        path = mkdtemp(pattern);
    }
    ~TempDir() {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

int generate(const fs::path& dir) {
    const std::string command = std::string(QUAZO_DATAGEN_PATH) + " " + dir.string() + " --resources-source " +
                                (dir / "resources.cpp").string() + " 2>/dev/null";
    // Zero means the generator ran and exited with success.
    return std::system(command.c_str());
}

TEST(Datagen, TwoRunsGiveTheBuildsBytes) {
    TempDir first, second;
    ASSERT_EQ(generate(first.path), 0);
    ASSERT_EQ(generate(second.path), 0);
    for (const char* name : outputs) {
        const std::vector<uint8_t> built = datatest::fileBytes(name);
        // A file that could not be read may come back empty, and empty files would compare equal.
        ASSERT_FALSE(built.empty()) << name;
        EXPECT_EQ(datatest::fileBytes((first.path / name).string()), built) << name;
        EXPECT_EQ(datatest::fileBytes((second.path / name).string()), built) << name;
    }
    EXPECT_EQ(datatest::fileBytes((first.path / "resources.cpp").string()),
              datatest::fileBytes((second.path / "resources.cpp").string()));
}

TEST(Datagen, FailsWhenItCannotWrite) {
    EXPECT_NE(generate("/nonexistent/quazo-data"), 0);
}
#endif

}  // namespace
