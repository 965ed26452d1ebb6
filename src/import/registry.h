// Registry file access: the file prompt, the header test and the line reader.
#pragma once
#include <string>

namespace plavik {

bool REGISTRY(const std::string& name, bool report);
std::string FREADCR(int handle);
// FREADCR into the caller's text, reusing its storage.
void read_registry_line(int handle, std::string& line);
// Empties the line reader's buffers and counts for a new file.
void reset_line_reader();
bool DBNGET(const std::string& mask);

}  // namespace plavik
