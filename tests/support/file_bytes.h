// A file's bytes read whole, for tests that compare what the program wrote.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

namespace plavik::test {

// The bytes as they stand ("" when the file cannot be read).
inline std::string file_bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream o;
    o << f.rdbuf();
    return o.str();
}

}  // namespace plavik::test
