// The detail screen of the current job, with its remarks window.
#include "base/globals.h"
#include "browse/browse.h"
#include "data/jobs_table.h"
#include "print/detail_layout.h"
#include "platform/overlay/held_region.h"
#include "platform/ui/memo.h"

namespace plavik {

namespace {

constexpr int FILTER_ROW = 23;
// With the 7 characters of the label this fills 80 columns; a longer filter is cut on the screen
// only.
constexpr int FILTER_SHOWN = 73;
constexpr int WINDOW_TOP = 19, WINDOW_BOTTOM = 22, WINDOW_RIGHT = 79;
// Rows 19 to 22 give 4 lines, so remarks that wrap to 5 or more have to be scrolled.
constexpr int WINDOW_LINES = WINDOW_BOTTOM - WINDOW_TOP + 1;
constexpr int NOTE_TOP = 11, NOTE_COL = 50;

const char* const NOTE[] = {"NOTE: There are too many", "lines in the REMARKS to fit",
                            "on this page.  Use the cursor", "keys to scroll and hit <ESC>",
                            "when done reviewing REMARKS."};

void remarks_window(const std::string& remarks) {
    rt::Screen& s = rt::runtime().screen;
    if (rt::mlcount(remarks, REMARKS_WIDTH) <= WINDOW_LINES) {
        rt::memoedit(remarks, WINDOW_TOP, REMARKS_COL, WINDOW_BOTTOM, WINDOW_RIGHT, rt::MemoMode::Display);
        return;
    }
    s.say(NOTE_TOP, NOTE_COL - 1, "\x10", rt::parse_colors(M_FLASH).standard);
    for (int i = 0; i < 5; ++i) s.say(NOTE_TOP + i, NOTE_COL, NOTE[i]);
    rt::memoedit(remarks, WINDOW_TOP, REMARKS_COL, WINDOW_BOTTOM, WINDOW_RIGHT, rt::MemoMode::Browse);
    // The note reaches past column 64, where the browser's menu box ends, so drawing that box
    // would not cover all of it.
    s.clear_region(NOTE_TOP, NOTE_COL - 1, NOTE_TOP + 4, rt::COLS - 1);
}

}  // namespace

void VIEW_ONE() {
    rt::Screen& s = rt::runtime().screen;
    const Globals& g = globals();
    rt::Table& jobs = jobs_table();
    const rt::Attr norm = rt::parse_colors(M_NORM).standard;
    const rt::Attr inv = rt::parse_colors(M_INV).standard;
    s.set_color(M_NORM);
    s.clear();
    // Each piece is written with its own colour, values inverse and the rest normal, so the
    // screen's current colour stays M_NORM.
    each_detail_piece(jobs, DetailUse::Screen,
                      [&](const DetailPiece& p) { s.say(p.row, p.col, std::string(p.text), p.value ? inv : norm); });
    s.say(FILTER_ROW, 0, "FILTER:" + g.M_FILT.substr(0, FILTER_SHOWN), inv);
    // Comes last because long remarks hold the call until the user ends the scrolling; the rest of
    // the screen is already painted by then.
    remarks_window(job_get(jobs, JobField::REMARKS).text());
}

}  // namespace plavik
