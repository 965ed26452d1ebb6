// Board-shaped ANSI screens for the terminal's tests and benchmarks: the
// console device's test screens, repeated to the size asked.
#pragma once
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace plavik::test {

// The screens of `dir` (*.ans, in name order) repeated to `size` bytes.
inline std::string stream_of_boards(const std::filesystem::path& dir, size_t size) {
    std::vector<std::string> screens;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().extension() == ".ans") {
            std::ifstream f(e.path(), std::ios::binary);
            screens.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        }
    std::sort(screens.begin(), screens.end());
    std::string s;
    for (size_t i = 0; s.size() < size; ++i) s += screens[i % screens.size()];
    s.resize(size);
    return s;
}

}  // namespace plavik::test
