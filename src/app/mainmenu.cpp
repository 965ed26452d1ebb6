// The main menu: drawn from the global state on every pass, one top
// procedure per choice.
#include <string>
#include <vector>

#include "base/globals.h"
#include "app/startup.h"
#include "base/message_line.h"
#include "comm/mdmedit.h"
#include "comm/unzip.h"
#include "browse/browse.h"
#include "comm/modem.h"
#include "import/newjob.h"
#include "platform/core/errors.h"
#include "platform/ui/memo.h"
#include "platform/ui/menu.h"
#include "platform/ui/picture.h"
#include "print/print.h"
#include "subset/criterion.h"
#include "subset/subset_menu.h"

namespace plavik {

namespace {

// Naming each choice keeps act() independent of menu position: Import is item 4 in the full list
// but item 1 when there are no jobs.
enum class Choice { View, Filt, Print, Import, Modem, ModemEdit, Unzip, Quit };

// What one menu line needs: the choice act() runs, the prompt text, and the number M_HELP holds
// while that choice runs.
struct Item {
    Choice choice;
    const char* prompt;
    int help;
};

const Item VIEW_ITEM{Choice::View, "View Database", 2};
const Item FILT_ITEM{Choice::Filt, "Select specific jobs", 3};
const Item PRINT_ITEM{Choice::Print, "Print Options", 4};
const Item IMPORT_ITEM{Choice::Import, "Create the jobs Database", 5};
const Item MODEM_ITEM{Choice::Modem, "Dial into remote system", 8};
const Item MDMEDIT_ITEM{Choice::ModemEdit, "Edit/view modem setup", 9};
const Item UNZIP_ITEM{Choice::Unzip, "Unzip the downloaded file", 10};
const Item QUIT_ITEM{Choice::Quit, "Quit to DOS", 1};

// Built anew on each pass, so the Import line shows the current FNAME. Choices without a case here
// get an empty message.
std::string message_of(Choice c) {
    switch (c) {
        case Choice::View: return "Scroll thru the available jobs";
        case Choice::Filt: return "Creates, save and/or load a subset of the jobs database";
        case Choice::Print: return "Print call-lists, labels, and database dumps";
        case Choice::Import: return "Import the " + globals().FNAME + " file into the database";
        case Choice::Modem:
            return "Download the Registry from a Bulletin Board - requires a HAYES-compatible MODEM";
        default: return "";
    }
}

// With no jobs loaded, View and Print are left out and Import moves to the top. Quit is not in
// either list; MAINMENU adds it last.
std::vector<Item> menu_items() {
    if (globals().M_MAXREC > 0)
        return {VIEW_ITEM, FILT_ITEM, PRINT_ITEM, IMPORT_ITEM, MODEM_ITEM, MDMEDIT_ITEM, UNZIP_ITEM};
    return {IMPORT_ITEM, FILT_ITEM, MODEM_ITEM, MDMEDIT_ITEM, UNZIP_ITEM};
}

void draw_counters() {
    const Globals& g = globals();
    rt::Screen& s = rt::runtime().screen;
    s.say(4, 66, "Job count:");
    // Four digits from column 76 end at column 79, the last of an 80-column row.
    s.say(4, 76, rt::transform(rt::Value(g.M_MAXREC), "9999"));
    s.say(6, 64, "Marked jobs:");
    s.say(6, 76, rt::transform(rt::Value(g.M_MARKED), "9999"));
    // A blank registry date means no registry is loaded, so both date lines are left out.
    if (!g.M_RDATE.blank()) {
        s.say(8, 62, "Registry:");
        s.say(8, 72, g.M_RDATE.mdy());
        s.say(10, 63, "Created:");
        s.say(10, 72, g.M_CDATE.mdy());
    }
}

void draw_selection() {
    const Globals& g = globals();
    rt::Screen& s = rt::runtime().screen;
    s.say(18, 0, std::string(rt::COLS, '\xb0'));
    const std::string text = g.M_SENTENCE.empty()
                                 ? "No job selection criterion has been set."
                                 : display_sentence();
    const std::vector<std::string> lines = rt::wrap_text(text, rt::COLS);
    // Rows 19 to 23 hold the text; a sixth wrapped line and those after it are dropped.
    for (size_t i = 0; i < lines.size() && i < 5; ++i) s.say(19 + int(i), 0, lines[i]);
}

void not_yet() { MSG("That function is not available yet"); }

void act(Choice c) {
    switch (c) {
        case Choice::View: VIEW(); break;
        case Choice::Print: PRINT(); break;
        case Choice::Import: NEWJOB(); break;
        case Choice::Unzip: UNZIP(); break;
        case Choice::ModemEdit: MDMEDIT(); break;
        case Choice::Filt: FILT(); break;
        case Choice::Modem: MODEM(); break;
        case Choice::Quit:
            rt::runtime().screen.show_cursor(true);
            // The menu loop has no other way out: the exception passes up through MAINMENU and
            // PLAVIK to run() in main.cpp, which turns it into the exit code, and the tables are
            // closed after that. The cursor is shown first because start-up hid it.
            throw rt::ProgramEnd{0};
        default: not_yet(); break;
    }
}

}  // namespace

void MAINMENU() {
    rt::Runtime& r = rt::runtime();
    Globals& g = globals();
    for (;;) {
        // Set on every pass, since start-up and the choices can leave other values behind.
        r.set.message_row = 16;
        r.set.message_center = true;
        r.screen.set_color(M_NORM);
        r.screen.clear();
        COPYRIGHT();
        r.screen.box(3, 18, 15, 50, rt::Frame::Double);
        r.screen.say(3, 27, "\xb9 MAIN MENU \xcc");

        std::vector<Item> items = menu_items();
        // Seven items fill rows 5 to 11, just above Quit on row 12; an eighth would land on Quit's
        // row.
        for (size_t i = 0; i < items.size(); ++i)
            rt::prompt(5 + int(i), 20, items[i].prompt, message_of(items[i].choice));
        rt::prompt(12, 20, QUIT_ITEM.prompt, "");
        // Added after the drawing loop but in prompt order, so the number from menu_to matches the
        // list: with no jobs, Quit is 6 and items[5].
        items.push_back(QUIT_ITEM);

        draw_counters();
        draw_selection();

        const int n = rt::menu_to(1);
        // A number outside the list runs nothing, and the menu is drawn again.
        if (n >= 1 && n <= int(items.size())) {
            const Item& it = items[size_t(n) - 1];
            if (it.choice != Choice::Quit) g.M_HELP = it.help;
            act(it.choice);
        }
        g.M_HELP = 1;
    }
}

}  // namespace plavik
