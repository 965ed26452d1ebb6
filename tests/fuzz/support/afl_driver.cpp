// The afl++ driver of a fuzz target: persistent mode when built by
// afl-clang-fast, else each file named on the command line (or standard
// input) once.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "fuzz/support/fuzz_target.h"

#ifdef __AFL_FUZZ_TESTCASE_LEN
__AFL_FUZZ_INIT();

namespace {
// Persistent mode: many inputs per process, handed over in shared memory.
int afl_loop() {
    __AFL_INIT();
    const unsigned char* buf = __AFL_FUZZ_TESTCASE_BUF;
    while (__AFL_LOOP(10000)) {
        const size_t len = size_t(__AFL_FUZZ_TESTCASE_LEN);
        fuzz_one(buf, len);
    }
    return 0;
}
}  // namespace
#endif

int main(int argc, char** argv) {
#ifdef __AFL_FUZZ_TESTCASE_LEN
    if (argc < 2) return afl_loop();
#endif
    if (argc < 2) {
        const std::string in((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        return fuzz_one(reinterpret_cast<const uint8_t*>(in.data()), in.size());
    }
    for (int i = 1; i < argc; ++i) {
        std::ifstream f(argv[i], std::ios::binary);
        const std::string in((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        fuzz_one(reinterpret_cast<const uint8_t*>(in.data()), in.size());
    }
    return 0;
}
