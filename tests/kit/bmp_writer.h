// tests/kit/bmp_writer.h -- small BMP and ICO files made in memory for the kit's tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/types.h"
#include "tests/support/bmp_file.h"

namespace kittest {

using testsupport::makeBmp;
using testsupport::makeBmp24;
using testsupport::makeBmp8;
using testsupport::put16;
using testsupport::put32;
using testsupport::writeFile;

// A file in the test's working folder, removed again when the object goes. Its name starts with the
// running test's, since CTest runs the cases side by side in one folder.
inline std::string testFileName(const std::string& fileName) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string prefix = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() + "." : "";
    for (char& c : prefix)
        if (c == '/') c = '_';
    return prefix + fileName;
}

struct TempFile {
    TempFile(const std::string& fileName, const std::vector<uint8_t>& bytes) : name(testFileName(fileName)) {
        writeFile(name, bytes);
    }
    ~TempFile() { std::remove(name.c_str()); }
    std::string name;
};

}  // namespace kittest
