// The subset file fuzz target over its seed corpus and over many
// deterministic mutations of the seeds: every input loads or is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Feeds fuzz_one, which is linked in from outside this test, first with the seed files as they are
// and then with 20000 altered copies. The random generator has a fixed starting value, so its
// sequence of numbers repeats from run to run. An input passes when fuzz_one returns 0; a crash
// ends the whole test program.
int fuzz_one(const uint8_t* data, size_t size);

namespace {

std::vector<std::string> seeds() {
    std::vector<std::string> out;
    const std::filesystem::path dir =
        std::filesystem::path(PLAVIK_SOURCE_DIR) / "tests/fuzz/corpus/subset_file";
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::ifstream f(e.path(), std::ios::binary);
        out.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    return out;
}

int run(const std::string& s) { return fuzz_one(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

TEST(SubsetFileFuzz, CorpusReplays) {
    const std::vector<std::string> corpus = seeds();
    // Also guards the mutation test's assumption that there are seeds to choose from.
    ASSERT_GE(corpus.size(), 5u);
    for (const std::string& s : corpus) EXPECT_EQ(run(s), 0);
}

TEST(SubsetFileFuzz, MutatedSeedsLoadOrAreRefused) {
    const std::vector<std::string> corpus = seeds();
    std::mt19937 rng(20261223);
    for (int n = 0; n < 20000; ++n) {
        std::string s = corpus[rng() % corpus.size()];
        const int edits = 1 + int(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            // An earlier cut at position 0 can leave the string empty. Position 0 then avoids a
            // remainder by zero and is still valid for an insert.
            const size_t at = s.empty() ? 0 : rng() % s.size();
            switch (rng() % 4) {
                case 0: if (!s.empty()) s[at] = char(rng()); break;
                case 1: if (!s.empty()) s[at] = char(s[at] ^ (1 << (rng() % 8))); break;
                case 2: s.insert(at, 1, char(rng())); break;
                case 3: s.resize(at); break;
            }
        }
        ASSERT_EQ(run(s), 0);
    }
}

}  // namespace
