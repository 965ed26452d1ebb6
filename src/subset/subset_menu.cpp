// The SUBSET MENU: load, create, save or delete a subset condition.
#include "subset/subset_menu.h"

#include "base/globals.h"
#include "base/message_line.h"
#include "platform/ui/menu.h"
#include "subset/criterion.h"
#include "subset/criterion_entry.h"
#include "subset/subset_files.h"

namespace plavik {

namespace {

// Draws everything afresh, since the branches leave their own screens behind. The order of the
// prompts sets the numbers in FILT's switch: Load is 1, Quit is 5.
void draw_subset_menu() {
    rt::Screen& s = rt::runtime().screen;
    s.set_color(M_NORM);
    s.clear();
    COPYRIGHT();
    s.box(6, 18, 18, 65, rt::Frame::Double);
    s.say(6, 34, "\xb9 SUBSET MENU \xcc");
    rt::prompt(8, 20, "Load a previously saved subset condition");
    rt::prompt(10, 20, "Create a new subset condition");
    rt::prompt(12, 20, "Save the current subset condition to a file");
    rt::prompt(14, 20, "Delete a previously saved subset file");
    rt::prompt(16, 20, "Quit to Main Menu");
}

}  // namespace

void FILT() {
    Globals& g = globals();
    // Declared outside the loop so that each new menu is handed the previous choice.
    int M_ANSM = 0;
    for (;;) {
        draw_subset_menu();
        M_ANSM = rt::menu_to(M_ANSM);
        switch (M_ANSM) {
            case 1: subset_load_choice(); break;
            case 2:
                // Comes before the clearing, so that the backup still holds the criterion about to
                // be cleared.
                crit_backup();
                // With no sentence the question is not asked. Answering no keeps the present items
                // for the entry screen.
                if (!g.M_SENTENCE.empty() && GETYN("Clear out current selection")) crit_clear();
                // An abandoned edit leaves the menu too; any other ending draws it again.
                if (criterion_entry() == EntryEnd::Abandoned) return;
                break;
            case 3: subset_save_choice(); break;
            case 4: subset_delete_choice(); break;
            case 5: return;
            default: break;   // Esc: the menu again, the bar on its first prompt
        }
    }
}

}  // namespace plavik
