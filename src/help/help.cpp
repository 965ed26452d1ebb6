// The help viewer: the text of the current help topic in a box over the
// middle of the screen, editable and saved with Ctrl-W.
#include "help/help.h"

#include "base/globals.h"
#include "base/retry.h"
#include "base/message_line.h"
#include "data/tables.h"
#include "platform/io/files.h"
#include "platform/term/keys.h"
#include "platform/runtime/runtime.h"
#include "platform/table/workareas.h"
#include "platform/ui/memo.h"

namespace plavik {

namespace {

// The viewer's own state: open (F1 within it does nothing), and why there
// is no help table.
struct HelpState {
    bool M_INPOP = false;
    std::string help_damage;
};
HelpState& help_state() { return run_local<HelpState>(); }

const char* const HINT = "use cursor keys to scroll, hit <esc> to return, <ctl-w> to save";

// Open the help table in its work area, creating an empty one first when
// none is on disk; the selected area stays as it was.
void open_help_table() {
    rt::WorkAreas& a = rt::runtime().areas;
    if (!rt::file_exists("plvhlp.dbf"))
        with_retry([] { NEW_APPEND(HELP_NAMES, HELP_TYPES, HELP_WIDTHS, "plvhlp.dbf"); });
    const int prev = a.selected();
    a.select(HELP_AREA);
    with_retry([&] { a.use("PLVHLP.DBF", "PLVHLP", HELP_HOLD); });
    a.select(prev);
}

// What went wrong, without the file's path: the part after the last ": ".
std::string failure_reason(const std::string& what) {
    const size_t at = what.rfind(": ");
    return at == std::string::npos ? what : what.substr(at + 2);
}

// Clears the open flag and selects the remembered work area again, also when
// the viewer is left by an error.
struct Leave {
    int area;
    ~Leave() {
        help_state().M_INPOP = false;
        rt::runtime().areas.select(area);
    }
};

}  // namespace

bool help_open() { return help_state().M_INPOP; }

std::string& help_damage() { return help_state().help_damage; }

void HELP() {
    Globals& g = globals();
    if (help_state().M_INPOP) return;
    help_state().M_INPOP = true;

    rt::Runtime& r = rt::runtime();
    rt::WorkAreas& a = r.areas;
    if (a.alias(HELP_AREA) != "PLVHLP") {
        if (!help_damage().empty()) {
            help_state().M_INPOP = false;
            MSG("Sorry, no help -- " + help_damage());
            return;
        }
        if (g.M_DEBUG <= 0) {
            help_state().M_INPOP = false;
            MSG("Sorry, no help -- I can't find help file PLAVIK.HLP");
            return;
        }
        try {
            open_help_table();
        } catch (...) {
            help_state().M_INPOP = false;
            throw;
        }
    }

    rt::Screen& s = r.screen;
    const rt::ScreenGuard screen(3, 3, 17, 67);
    const Leave leave{a.selected()};
    a.select(HELP_AREA);
    rt::Table& t = *a.current();

    const long topic = g.M_HELP < 1 ? 1 : g.M_HELP;
    with_retry([&] {
        while (t.reccount() < topic) t.append_blank();
        t.flush();   // shared again with other PLAVIKs once written
    });
    t.go(topic);

    s.set_color(M_INV);
    s.clear_region(3, 3, 17, 67);
    s.box(3, 3, 17, 67, rt::Frame::Single);
    s.say(16, 4, HINT);
    s.set_color(M_NORM);

    std::string text = t.get("TEXT").text();
    for (;;) {
        s.show_cursor(true);
        const std::string edited = rt::memoedit(text, 4, 4, 15, 66, rt::MemoMode::Edit);
        if (rt::lastkey() == rt::K::ESC) return;
        try {
            t.set("TEXT", rt::Value(edited));
            t.sync();
            return;
        } catch (const rt::TableError& e) {
            // A text the table cannot take (a full disk) stays in the
            // editor as typed: Ctrl-W tries again, Esc gives it up.
            text = edited;
            MSG("Help text not saved: " + failure_reason(e.what()));
        }
    }
}

}  // namespace plavik
