// The settings screen: fifteen options in a light-bar menu, each edited by
// a sub-menu or an entry field on its own row, every change written into
// the settings record at once.
#include "comm/mdmedit.h"

#include <array>
#include <string>

#include "base/globals.h"
#include "base/message_line.h"
#include "data/settings_table.h"
#include "data/tables.h"
#include "platform/expr/expr.h"
#include "platform/platform.h"
#include "platform/overlay/held_region.h"

namespace plavik {

namespace {

// Standard addresses and interrupt lines of COM1..COM4, three characters
// and one digit per port.
const std::string STD_BASEIO = "3F82F83E82E8";
// Indexed by port number from 0, alongside STD_BASEIO. For COM3 (port 2) the address is the three
// characters from offset 6, "3E8", and the interrupt is character 2, '4'. Both strings must keep
// the same port order.
const std::string STD_IRQ = "4343";

// Shared by MDM_VIEW and the entry fields, so that a field opens exactly over the value it edits.
constexpr int VALUE_COL = 11;

std::string yn(bool b) { return b ? "Y" : "N"; }

// "justhex(baseio)" as the entry check sees it: the text being entered is
// put into the field and the expression is evaluated on the record.
bool baseio_valid(const std::string& entered) {
    // The name must be defined before the expression that uses it is compiled. The field is
    // written before the test runs, so the record holds the entered text even when the test
    // refuses it; edit_port stores the final text after the read.
    rt::define_test("JUSTHEX", [](const std::string& s) { return JUSTHEX(s); });
    settings_table().set("BASEIO", rt::Value(entered));
    const rt::ExprScope& scope = settings_table().scope();
    return rt::Expr::compile("justhex(baseio)", scope)->test(scope);
}

// A sub-menu on a row: prompts at their columns, starting on `start`.
int submenu(int row, const std::vector<std::pair<int, std::string>>& items, int start) {
    // The position in the list is the answer: the first item gives 1, and 0 means the menu was
    // left without a choice, which callers take as "change nothing".
    for (const auto& [col, label] : items) rt::prompt(row, col, label);
    return rt::menu_to(start);
}

// PORT is stored from 0 while the menu counts from 1, hence the + 1 going in and the - 1 coming
// out.
void edit_port() {
    const int port = int(setting_number("PORT"));
    const int n = submenu(1, {{21, "COM1"}, {27, "COM2"}, {33, "COM3"}, {39, "COM4"}}, port + 1);
    if (n == 0) return;
    // Only a change of port loads the standard address and interrupt. Choosing the current port
    // again keeps values the user entered earlier.
    if (n - 1 != port) {
        store_setting("PORT", rt::Value(double(n - 1)));
        store_setting("BASEIO", rt::Value(STD_BASEIO.substr(size_t(3 * (n - 1)), 3)));
        store_setting("IRQ", rt::Value(double(STD_IRQ[size_t(n - 1)] - '0')));
    }
    // COM1 and COM2 are done here: the dialler assigns BASEIO and IRQ only for ports 2 and 3.
    if (n - 1 < 2) return;
    // COM3 and COM4: the address and the interrupt line, in one entry.
    rt::Screen& s = rt::runtime().screen;
    std::string baseio = rt::rtrim(setting_text("BASEIO"));
    // The entry has a fixed width of three, so a shorter address is padded with blanks. JUSTHEX
    // drops trailing blanks, so a blank address passes, and open_port then skips the assignment.
    baseio.resize(3, ' ');
    double irq = setting_number("IRQ");
    s.say(1, 45, "BASEIO");
    rt::get(1, 52, baseio, "!!!").valid([&baseio] { return baseio_valid(baseio); });
    s.say(1, 57, "IRQ");
    rt::get(1, 61, irq, "9").range(3, 7);
    // One read serves both fields. The fields and the check refer to the local variables, which
    // must therefore live until it returns.
    MYREAD();
    store_setting("BASEIO", rt::Value(baseio));
    store_setting("IRQ", rt::Value(irq));
}

void edit_baud() {
    static const std::array<int, 7> cols{21, 26, 32, 38, 44, 51, 58};
    const auto& speeds = A_BAUD;
    const long baud = long(setting_number("BAUD"));
    std::vector<std::pair<int, std::string>> items;
    int start = 1;
    // A_BAUD is counted from 1, as the menu is, so the menu's answer indexes it directly. A stored
    // speed that matches none of the seven leaves the bar on the first.
    for (int i = 1; i <= 7; ++i) {
        items.push_back({cols[size_t(i - 1)], std::to_string(speeds[size_t(i)])});
        if (speeds[size_t(i)] == baud) start = i;
    }
    const int n = submenu(2, items, start);
    if (n > 0) store_setting("BAUD", rt::Value(double(speeds[size_t(n)])));
}

void edit_parity() {
    static const std::array<int, 5> cols{21, 27, 32, 38, 45};
    std::vector<std::pair<int, std::string>> items;
    for (int i = 1; i <= 5; ++i) items.push_back({cols[size_t(i - 1)], A_PARITY[size_t(i)]});
    // PARITY is stored as 0 to 4, and its name stands one place higher in A_PARITY: a stored 2
    // starts the bar on item 3.
    const int n = submenu(3, items, int(setting_number("PARITY")) + 1);
    if (n > 0) store_setting("PARITY", rt::Value(double(n - 1)));
}

void edit_duplex() {
    const int n = submenu(6, {{21, "HALF"}, {27, "FULL"}}, int(setting_number("DUPLEX")) + 1);
    if (n > 0) store_setting("DUPLEX", rt::Value(double(n - 1)));
}

// With hi left at 0 no range is set, so DELAY and SEC2SIT4CD are limited only by their two-digit
// picture.
void edit_number(int row, const char* field, const char* picture, double lo = 0, double hi = 0) {
    double v = setting_number(field);
    rt::Get& g = rt::get(row, VALUE_COL, v, picture);
    if (hi > 0) g.range(lo, hi);
    MYREAD();
    store_setting(field, rt::Value(v));
}

void edit_logical(int row, const char* field) {
    bool v = setting_logical(field);
    rt::get(row, VALUE_COL, v, "Y");
    MYREAD();
    store_setting(field, rt::Value(v));
}

void edit_text(int row, const char* field, const char* picture) {
    std::string v = setting_text(field);
    rt::get(row, VALUE_COL, v, picture);
    MYREAD();
    store_setting(field, rt::Value(v));
}

// The option number is both the place in MDMEDIT's PROMPTS and the screen row, so a new or moved
// option must change here, in PROMPTS and in MDM_VIEW together.
void act(int option) {
    switch (option) {
    case 1: edit_port(); break;
    case 2: edit_baud(); break;
    case 3: edit_parity(); break;
    case 4: edit_number(4, "STOP", "9", 1, 2); break;
    case 5: edit_number(5, "WORD", "9", 5, 8); break;
    case 6: edit_duplex(); break;
    case 7: edit_logical(7, "ANSI"); break;
    case 8: edit_text(8, "BBS_NAME", ""); break;
    case 9: edit_text(9, "DIALNO", ""); break;
    case 10: edit_text(10, "MODEM_INIT", "@S60@!"); break;
    case 11: edit_number(11, "DELAY", "99"); break;
    case 12: edit_number(12, "SEC2SIT4CD", "99"); break;
    case 13: edit_logical(13, "RTS_CTS"); break;
    case 14: edit_logical(14, "XON_XOFF"); break;
    default: break;
    }
}

}  // namespace

bool MDM_VIEW(int t) {
    rt::Screen& s = rt::runtime().screen;
    s.set_color(M_NORM);
    // Clears what a longer old value or a sub-menu left to the right of the labels.
    s.clear_region(t, VALUE_COL, t + 13, rt::COLS - 1);
    const int port = int(setting_number("PORT"));
    const int parity = int(setting_number("PARITY"));
    auto show = [&](int row, int col, const std::string& v) {
        s.set_color(M_INV);
        s.say(row, col, v);
        s.set_color(M_NORM);
    };
    auto value = [&](int row, const std::string& v) { show(row, VALUE_COL, v); };
    value(t, "COM" + std::to_string(port + 1));
    if (port == 2 || port == 3) {
        s.say(t, 45, "BASEIO");
        show(t, 52, rt::transform(settings_table().get("BASEIO"), "!!!"));
        s.say(t, 57, "IRQ");
        show(t, 61, rt::transform(settings_table().get("IRQ"), "9"));
    }
    value(t + 1, rt::transform(settings_table().get("BAUD"), "99999"));
    // A parity the table holds outside 0..4 shows no name.
    value(t + 2, parity >= 0 && parity <= 4 ? A_PARITY[size_t(parity + 1)] : "");
    value(t + 3, rt::transform(settings_table().get("STOP"), "9"));
    value(t + 4, rt::transform(settings_table().get("WORD"), "9"));
    // Any value other than 0 shows as FULL.
    value(t + 5, setting_number("DUPLEX") == 0 ? "HALF" : "FULL");
    value(t + 6, yn(setting_logical("ANSI")));
    value(t + 7, setting_text("BBS_NAME"));
    value(t + 8, setting_text("DIALNO"));
    // Cut to 38 characters, the value fills columns 11 to 48 and stays clear of the dialler's call
    // log, which starts at column 50.
    value(t + 9, setting_text("MODEM_INIT").substr(0, 38));
    value(t + 10, rt::transform(settings_table().get("DELAY"), "99"));
    value(t + 11, rt::transform(settings_table().get("SEC2SIT4CD"), "99"));
    value(t + 12, yn(setting_logical("RTS_CTS")));
    value(t + 13, yn(setting_logical("XON_XOFF")));
    return true;
}

void MDMEDIT() {
    rt::Runtime& r = rt::runtime();
    rt::Screen& s = r.screen;
    const rt::ScreenGuard screen;
    // The caller's work area is kept here and selected again after the loop, whose only way out is
    // the break.
    const int area = r.areas.selected();
    r.areas.select(SETTINGS_AREA);
    s.set_color(M_NORM);
    s.clear();
    r.set.insert = true;
    LINE23("Move cursor with \x18\x19 and select with \x11\xc4\xd9, <ESC> to abort, Q when done", M_INV);
    static const char* const PROMPTS[] = {"PORT", "BAUD", "PARITY", "STOP", "WORD", "DUPLEX", "ANSI",
                                          "BBS_NAME", "DIALNO", "MODEM_INIT", "DELAY", "SEC2SIT4CD",
                                          "RTS/CTS", "XON/XOFF", "QUIT TO MAIN MENU"};
    int choice = 0;
    for (;;) {
        // The prompts are given anew on each pass, since a sub-menu puts up its own in between.
        for (int i = 0; i < 15; ++i) rt::prompt(i + 1, 0, PROMPTS[i]);
        MDM_VIEW(1);
        // The last choice is handed back as the start, so the bar returns to the option just
        // edited.
        choice = rt::menu_to(choice);
        if (choice == 0 || choice == 15) break;
        act(choice);
    }
    r.areas.select(area);
}

}  // namespace plavik
