// tests/support/wide_start_fixture.cpp -- a program whose static initialiser is built with -mavx2,
// for the wide-code check to name. It is read, never run.
#include <immintrin.h>

#include <cstdlib>

namespace {
int table[8];
const bool filled = [] {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(table), _mm256_set1_epi32(std::rand()));
    return true;
}();
}  // namespace

int main() { return table[std::rand() & 7] + filled; }
