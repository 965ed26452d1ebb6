// The editor and the subset files are not built yet: F2 beeps and the file
// branches say so on the message line.
#include "app/shared.h"
#include "subset/editor.h"
#include "subset/subset_files.h"

namespace plavik {

namespace {
void not_available() { MSG("That function is not available yet"); }
}  // namespace

void EDIT() { DUMMY(); }
void subset_load_choice() { not_available(); }
void subset_save_choice() { not_available(); }
void subset_delete_choice() { not_available(); }

}  // namespace plavik
