// What a fuzz target is: one function over one input, plus a few helpers
// for targets that need files or a run time.
//
// To add a target NAME: write tests/fuzz/NAME.cpp defining fuzz_one(), put
// a few seed inputs in tests/fuzz/corpus/NAME/. The build then makes
// fuzz_replay_NAME (a test replaying the corpus and mutations of it, run by
// ./test, also under the sanitizers) and, in the afl++ build of tools/fuzz,
// fuzz_NAME (run with `tools/fuzz NAME SECONDS`).
//
// fuzz_one returns 0. It must never crash, hang or leak for any input: an
// input the code under test refuses is refused with its ordinary error. A
// broken promise of the code (a refusal without a reason, a value that does
// not read back) is reported by calling std::abort().
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

int fuzz_one(const uint8_t* data, size_t size);

namespace plavik::fuzz {

// A private working directory, made on the first call and made the current
// directory; every call empties it.
void fresh_dir();
// A fresh run time on the headless backend (no keys scripted, today fixed),
// with the program's globals at their start values.
void fresh_runtime();
// Writes bytes to a file of the current directory.
void put(const std::string& name, const std::string& bytes);

}  // namespace plavik::fuzz
