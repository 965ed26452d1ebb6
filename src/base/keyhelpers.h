// Pick lists, cursor and key helpers.
#pragma once
#include <optional>
#include <string>

namespace plavik {

std::string GETDIR(const std::string& mask, const std::string& verb);
bool CURSORKEY(std::optional<bool> mode = std::nullopt);
bool ARROW(int row, int col);
void FF();
// The printer the run time prints on: PLAVIK_PRINTER (a file appended to or
// "|command"), PLAVIK.PRN in the data directory by default. Read again at
// the start of each print run.
void name_printer();
void TESTKEY();
std::string DEC2HEX(long n);

}  // namespace plavik
