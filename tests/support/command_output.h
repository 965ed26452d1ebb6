// The standard output and errors of a shell command line, read whole.
#pragma once
#include <cstdio>
#include <string>

namespace plavik::test {

inline std::string command_output(const std::string& command) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return "popen failed";
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

}  // namespace plavik::test
