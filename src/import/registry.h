// Registry file access: the file prompt, the header test and the line reader.
#pragma once
#include <string>

namespace plavik {

bool REGISTRY(const std::string& name, bool report);
std::string FREADCR(int handle);
bool DBNGET(const std::string& mask);

}  // namespace plavik
