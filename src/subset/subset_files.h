// The SUBSET MENU's file branches: load, save and delete a subset file.
#pragma once
#include <string>

namespace plavik {

void subset_load_choice();
void subset_save_choice();
void subset_delete_choice();

// Loads the named subset file, shows its sentence and applies it. A file
// that cannot be read, is damaged, or holds an invalid criterion is
// reported on the message line, and the criterion in force stays.
bool LOADSUB(const std::string& name);

}  // namespace plavik
