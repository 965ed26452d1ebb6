// Registry files for the screen tests of the import.
#pragma once
#include <string>

namespace plavik::test {

// A header line: "FEDERAL " in columns 33-40, the issue date in 72-79.
std::string header_line(const std::string& date);
// A registry of n plain announcements ("JOB 1" ...), lines ended by CR LF.
std::string small_registry(int n, const std::string& date = "01/09/26");
// The sample registry that ships with the program.
std::string sample_registry_path();

}  // namespace plavik::test
