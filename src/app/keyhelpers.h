// Pick lists, cursor and key helpers.
#pragma once
#include <optional>
#include <string>

namespace plavik {

std::string GETDIR(const std::string& mask, const std::string& verb);
bool CURSORKEY(std::optional<bool> mode = std::nullopt);
bool ARROW(int row, int col);
void FF();
void TESTKEY();
std::string DEC2HEX(long n);

}  // namespace plavik
