// A fuzz target over its seed corpus and over many deterministic mutations
// of the seeds: every input loads or is refused cleanly. Built once per
// target with PLAVIK_FUZZ_TARGET naming it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_target.h"

namespace {

struct Seed {
    std::string name, bytes;
};

// A missing corpus directory makes the iterator throw, so a mistyped target name fails the test.
std::vector<Seed> seeds() {
    std::vector<Seed> out;
    const std::filesystem::path dir =
        std::filesystem::path(PLAVIK_SOURCE_DIR) / "tests/fuzz/corpus" / PLAVIK_FUZZ_TARGET;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::ifstream f(e.path(), std::ios::binary);
        out.push_back({e.path().filename().string(),
                       std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>())});
    }
    return out;
}

int run(const std::string& s) { return fuzz_one(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

TEST(FuzzReplay, CorpusReplays) {
    const std::vector<Seed> corpus = seeds();
    // Without a minimum, a corpus that lost its files would pass by running nothing.
    ASSERT_GE(corpus.size(), size_t(PLAVIK_FUZZ_MIN_SEEDS));
    for (const Seed& s : corpus) EXPECT_EQ(run(s.bytes), 0) << s.name;
}

TEST(FuzzReplay, MutatedSeedsLoadOrAreRefused) {
    const std::vector<Seed> corpus = seeds();
    ASSERT_FALSE(corpus.empty());
    // The fixed seed repeats the same edits on every run, so the number printed on failure leads
    // back to its input. Adding or removing a seed file changes the picks, as each is taken modulo
    // the corpus size.
    std::mt19937 rng(20261223);
    for (int n = 0; n < PLAVIK_FUZZ_MUTATIONS; ++n) {
        std::string s = corpus[rng() % corpus.size()].bytes;
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // Taken afresh for each edit because the length changes. An empty string gets position
            // 0, which avoids a modulo by zero and still lets the insertion work.
            const size_t at = s.empty() ? 0 : rng() % s.size();
            switch (rng() % 4) {
                case 0: if (!s.empty()) s[at] = char(rng()); break;
                case 1: if (!s.empty()) s[at] = char(s[at] ^ (1 << (rng() % 8))); break;
                case 2: s.insert(at, 1, char(rng())); break;
                // Keeps the bytes before the position: "ABCDE" cut at 2 leaves "AB", and a cut at
                // 0 leaves an empty input.
                case 3: s.resize(at); break;
            }
        }
        ASSERT_EQ(run(s), 0) << "mutation " << n;
    }
}

}  // namespace
