// The file picker, the arrow-key modes, the menu pointer, the printer form
// feed (F10) and the key tester (F9).
#include "base/keyhelpers.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "base/globals.h"
#include "base/message_line.h"
#include "platform/io/files.h"
#include "platform/term/keys.h"
#include "platform/ui/picture.h"
#include "platform/runtime/runtime.h"
#include "platform/io/console.h"
#include "platform/io/printer.h"
#include "platform/ui/picklist.h"

namespace plavik {

namespace {

constexpr int NAME_COLS = 12;
constexpr int PICK_ROWS = 11;

// A name shown in the 12 columns of the list: padded, or cut when longer.
std::string name_column(const std::string& name) {
    return PADR(name, NAME_COLS).substr(0, NAME_COLS);
}

}  // namespace

std::string GETDIR(const std::string& mask, const std::string& verb) {
    const std::vector<rt::DirEntry> files = rt::directory(mask);
    const int n = int(files.size());
    if (n == 0) {
        MSG("Sorry, no selection criterion have been saved");
        return "";
    }
    std::vector<std::string> lines;
    lines.reserve(files.size());
    for (const rt::DirEntry& f : files)
        lines.push_back(name_column(f.name) + std::string(10, ' ') + f.date.mdy() + " " + f.time);

    const int visible = std::min(n, PICK_ROWS);
    rt::Screen& s = rt::runtime().screen;
    s.clear();
    s.box(1, 15, visible + 2, 65, rt::Frame::Single);
    if (n > visible) s.say(visible + 2, 60, "More\x19");
    s.say(1, 18, "Pls select file to " + verb);
    const int k = rt::achoice(2, 21, visible + 1, 59, lines, 1);
    // The file is taken by its place in the list, never from the text shown.
    return k >= 1 && k <= n ? files[size_t(k) - 1].name : "";
}

bool CURSORKEY(std::optional<bool> mode) {
    using namespace rt::K;
    if (!mode) {
        for (int k : {UP, DOWN, LEFT, RIGHT}) rt::clear_key(k);
        LINE23("", M_NORM);
    } else if (*mode) {
        rt::clear_key(UP);
        rt::clear_key(DOWN);
        rt::set_key(LEFT, DUMMY);
        rt::set_key(RIGHT, DUMMY);
        LINE23("Type A--N or move cursor with \x18\x19 and select with \x11\xc4\xd9, "
               "<ESC> aborts, Q when done",
               M_INV);
    } else {
        rt::set_key(UP, DUMMY);
        rt::set_key(DOWN, DUMMY);
        rt::clear_key(LEFT);
        rt::clear_key(RIGHT);
        LINE23("Move cursor with \x1b " + std::string(1, char(26)) +
                   " , select an option with \x11\xc4\xd9, <ESC> to abort",
               M_INV);
    }
    return true;
}

bool ARROW(int row, int col) {
    rt::Screen& s = rt::runtime().screen;
    s.set_color(M_FLASH);
    s.say(row, col, "\xc4\xc4\x10 ");
    s.set_color(M_NORM);
    return true;
}

void name_printer() {
    const char* env = std::getenv("PLAVIK_PRINTER");
    rt::set_printer(env && *env ? env : "PLAVIK.PRN");
}

void FF() {
    name_printer();
    rt::print_eject();
}

std::string DEC2HEX(long n) {
    // Key words are signed 16-bit numbers: a negative one (scan code 128 and
    // up) is shown as its 16-bit two's complement, -31744 as 8400.
    const unsigned long v = static_cast<unsigned long>(n) & 0xFFFFu;
    const std::string_view hex = M_HEX;
    std::string out(4, '0');
    for (int i = 0; i < 4; ++i) out[size_t(i)] = hex[(v >> (12 - 4 * i)) & 0xFu];
    return out;
}

void TESTKEY() {
    rt::Screen& s = rt::runtime().screen;
    const rt::ScreenGuard screen;
    // F9 may interrupt a screen in any colour; the tester is drawn in normal ones.
    s.set_color(M_NORM);
    s.clear();
    s.show_cursor(true);
    rt::set_typeahead(0);
    for (;;) {
        rt::qout("get a key? ");
        const int word = rt::cget_wait();
        rt::qout("before inkey, cget()= " + rt::str(word) + " " + DEC2HEX(word));
        const int code = rt::inkey_wait(0);
        if (code == rt::K::ESC) break;
        rt::qout("inkey()= " + rt::str(code));
    }
    rt::set_typeahead(200);
}

}  // namespace plavik
