// The SUBSET MENU's file branches: load, save and delete a subset file.
#pragma once
#include <optional>
#include <string>

#include "platform/table/table.h"
#include "subset/subset_format.h"

namespace plavik {

void subset_load_choice();
void subset_save_choice();
void subset_delete_choice();

// Loads the named subset file, shows its sentence and applies it. A file
// that cannot be read, is damaged, or holds an invalid criterion is
// reported on the message line, and the criterion in force stays.
bool LOADSUB(const std::string& name);

// The steps of a load without the screen. A subset file read and decoded;
// nullopt, with the message line's text in `why`, when it cannot be.
std::optional<SubFile> read_subset(const std::string& name, std::string& why);
// Its items made the criterion in force (the one before kept in the backup
// copy); when they are no valid filter on the jobs table `jobs`, the one
// before comes back and the message line's text is returned. "" when taken.
std::string take_criterion(const SubFile& f, const rt::Table& jobs);

}  // namespace plavik
