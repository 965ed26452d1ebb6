// The SUBSET MENU's file branches: load, save and delete a subset file.
#pragma once

namespace plavik {

void subset_load_choice();
void subset_save_choice();
void subset_delete_choice();

}  // namespace plavik
