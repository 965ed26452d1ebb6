// The criterion editor: the sentence in a box, one item highlighted, keys
// that delete, insert before, add parentheses and set or clear connectors.
#include "subset/editor.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/globals.h"
#include "base/message_line.h"
#include "subset/criterion.h"
#include "subset/editor_layout.h"
#include "subset/subset_state.h"
#include "subset/criterion_entry.h"

namespace plavik {

namespace {

constexpr int HELP_TOPIC = 6;
constexpr int BOX_TOP = 1;
constexpr int FIRST_ROW = 2;    // line `top` of the sentence is drawn here
constexpr int HELP_ROW = 22;

std::string padded(const std::string& line) {
    return line.size() >= size_t(EDIT_WIDTH) ? line : line + std::string(size_t(EDIT_WIDTH) - line.size(), ' ');
}

// The open editor's layout, its lines padded to the box (FRAGMENT, from 1),
// and the first line its box shows.
struct View {
    EditorLayout layout;
    std::vector<std::string> FRAGMENT;
    int top = 1;
};
View& view() { return run_local<View>(); }

// The lines of the layout as the box shows them.
void fill_fragments(View& v) {
    v.FRAGMENT.assign(1, "");
    for (const std::string& line : v.layout.lines) v.FRAGMENT.push_back(padded(line));
}

// The sentence lines in the box, from line `top`; marks on the top border
// when lines are out of view above or below.
void draw_lines() {
    rt::Screen& s = rt::runtime().screen;
    const View& v = view();
    const int n = v.layout.line_count();
    s.set_color(M_NORM);
    const int shown = std::min(n, EDIT_LINES);
    for (int k = 0; k < shown; ++k) s.say(FIRST_ROW + k, 1, v.FRAGMENT[size_t(v.top + k)]);
    if (n > EDIT_LINES) {
        s.say(BOX_TOP, 64, v.top > 1 ? "More\x18" : "\xc4\xc4\xc4\xc4\xc4");
        s.say(BOX_TOP, 71, v.top + EDIT_LINES - 1 < n ? "More\x19" : "\xc4\xc4\xc4\xc4\xc4");
    }
}

void draw_header() {
    Globals& g = globals();
    rt::Screen& s = rt::runtime().screen;
    s.set_color(M_INV);
    s.clear_region(0, 0, 0, rt::COLS - 1);
    s.say(0, 0, "Job criterion editor");
    if (g.M_PARENS != 0)
        s.say(0, 50, N2C(rt::Value(std::abs(g.M_PARENS))) + " too many " + (g.M_PARENS > 0 ? "('s" : ")'s"));
    if (!criterion_valid()) s.say(0, 26, "Incomplete logic");
    s.say(0, 78, N2C(rt::Value(g.M_HIGHEST)));
}

void draw_key_help() {
    rt::Screen& s = rt::runtime().screen;
    s.set_color(M_INV);
    s.clear_region(HELP_ROW, 0, HELP_ROW + 1, rt::COLS - 1);
    s.say(HELP_ROW, 0, std::string("Move cursor with \x1b") + char(26) +
                           ", <DEL> deletes, <INS> inserts before, <ESC> when done");
    s.say(HELP_ROW + 1, 0, "'(' for left paren, ')' for right paren, '+' inserts AND/OR, '-' clears AND/OR");
    s.set_color(M_NORM);
}

// An empty slot has no words to show or highlight; the editor never keeps
// one. A slot left by an insertion that was given up goes when the editor
// opens, and so does a pending one: opening the editor again gives up the
// insertion, and the entry screen then adds its next item at the end.
void drop_empty_slots() {
    Globals& g = globals();
    bool dropped = false;
    for (int i = g.M_HIGHEST; i >= 1; --i)
        if (g.WORD1(i) == kind::EMPTY) {
            const int first_connector = i == 1 && g.M_HIGHEST > 1 ? g.WORD4(2) : -1;
            crit_delete(i);
            // The item that moves up to the front keeps what it had.
            if (first_connector >= 0) crit_set_connector(1, first_connector);
            dropped = true;
        }
    g.M_CURRENT = g.M_HIGHEST;
    subset_state().M_INS = false;
    if (dropped) REDO();
}

void beep() { DUMMY(); }

// Everything the editor changes while it is open, given back at closing.
struct Saved {
    rt::Region screen;
    rt::Colors colors;
    int row, col;
    bool cursor;
    int help;
    std::array<rt::HotKey, 5> keys;
};
// The arrow modes of the entry screen (the connector question changes them)
// and F2, which must not open a second editor from inside that question.
constexpr std::array<int, 5> KEPT_KEYS = {rt::K::UP, rt::K::DOWN, rt::K::LEFT, rt::K::RIGHT, rt::K::F2};

Saved save_state() {
    rt::Screen& s = rt::runtime().screen;
    Saved sv{s.save(), s.colors(), s.row(), s.col(), s.cursor_shown(), globals().M_HELP, {}};
    for (size_t k = 0; k < KEPT_KEYS.size(); ++k) sv.keys[k] = rt::get_key(KEPT_KEYS[k]);
    rt::clear_key(rt::K::F2);
    return sv;
}

void restore_state(const Saved& sv) {
    rt::Screen& s = rt::runtime().screen;
    s.restore(sv.screen);
    s.set_colors(sv.colors);
    FILT_OUT();
    s.set_colors(sv.colors);
    s.set_cursor(sv.row, sv.col);
    s.show_cursor(sv.cursor);
    globals().M_HELP = sv.help;
    for (size_t k = 0; k < KEPT_KEYS.size(); ++k) {
        if (sv.keys[k]) rt::set_key(KEPT_KEYS[k], sv.keys[k]);
        else rt::clear_key(KEPT_KEYS[k]);
    }
}

}  // namespace

void FORMAT() {
    Globals& g = globals();
    std::vector<int> pos1, pos2;
    for (int i = 1; i <= g.M_HIGHEST; ++i) {
        pos1.push_back(g.POS1[size_t(i)]);
        pos2.push_back(g.POS2[size_t(i)]);
    }
    View& v = view();
    v.layout = layout_sentence(g.M_SENTENCE, pos1, pos2);
    v.top = std::clamp(v.top, 1, std::max(1, v.layout.line_count() - EDIT_LINES + 1));
    fill_fragments(v);

    rt::Screen& s = rt::runtime().screen;
    s.set_color(M_NORM);
    s.clear();
    draw_header();
    s.set_color(M_NORM);
    const int n = std::min(v.layout.line_count(), EDIT_LINES);
    s.box(BOX_TOP, 0, std::max(n + 2, 3), rt::COLS - 1, rt::Frame::Single);
    draw_lines();
    draw_key_help();
}

bool SEE(int p, const std::string& colour) {
    Globals& g = globals();
    View& v = view();
    if (p < 1 || p > g.M_HIGHEST || p > int(v.layout.spans.size())) return true;
    const int top = scroll_top(v.layout, p, v.top);
    if (top != v.top) {
        v.top = top;
        draw_lines();
    }
    rt::Screen& s = rt::runtime().screen;
    s.set_color(colour);
    for (const Span& sp : v.layout.spans[size_t(p) - 1]) {
        const int row = FIRST_ROW + sp.line - v.top;
        if (row < FIRST_ROW || row >= FIRST_ROW + EDIT_LINES) continue;
        const std::string& line = v.FRAGMENT[size_t(sp.line)];
        s.say(row, sp.from, line.substr(size_t(sp.from) - 1, size_t(sp.to - sp.from + 1)));
    }
    s.set_color(M_NORM);
    return true;
}

bool INSERT(int p, int k) {
    Globals& g = globals();
    if (g.M_HIGHEST >= M_AMAX) {
        MSG("Too many conditions set (" + N2C(rt::Value(M_AMAX)) + ") to add any more");
        return false;
    }
    if (!crit_insert(p, k)) return false;
    // A ")" before a "(" that has no connector: the two need one between them.
    if (k == kind::RPAREN && p < g.M_HIGHEST && g.WORD1(p + 1) == kind::LPAREN && g.WORD4(p + 1) == 0) {
        const int c = OPERATOR();
        if (c > 0) crit_set_connector(p + 1, c);
    }
    return true;
}

void EDIT() {
    Globals& g = globals();
    rt::Screen& s = rt::runtime().screen;
    const Saved saved = save_state();
    g.M_HELP = HELP_TOPIC;
    s.show_cursor(false);
    drop_empty_slots();
    view().top = 1;
    int p = 1;
    FORMAT();
    SEE(p, M_FLASH2);
    const auto move_to = [&](int to) {
        SEE(p, M_NORM);
        p = to;
        SEE(p, M_FLASH2);
    };
    const auto redraw = [&] {
        FORMAT();
        SEE(p, M_FLASH2);
    };

    for (;;) {
        const int key = rt::inkey_wait(0);
        const int last = g.M_HIGHEST;
        switch (key) {
            case rt::K::RIGHT:
                if (p >= last) beep();
                else move_to(p + 1);
                break;
            case rt::K::LEFT:
                if (p <= 1) beep();
                else move_to(p - 1);
                break;
            case rt::K::HOME:
                if (last > 0) move_to(1);
                break;
            case rt::K::END:
                if (last > 0) move_to(last);
                break;
            case rt::K::DEL:
                if (last < 2) {
                    beep();
                    break;
                }
                beep();
                crit_delete(p);
                p = std::min(p, g.M_HIGHEST);
                redraw();
                break;
            case rt::K::INS:
                if (INSERT(p, kind::EMPTY)) {
                    g.M_CURRENT = p - 1;
                    subset_state().M_INS = true;
                    restore_state(saved);
                    return;
                }
                break;
            case '(':
            case ')':
                if (INSERT(p, key == '(' ? kind::LPAREN : kind::RPAREN)) {
                    // The highlight stays on the item it was on.
                    p = std::min(p + 1, g.M_HIGHEST);
                }
                redraw();
                break;
            case '+':
                if (last == 0) {
                    beep();
                    break;
                }
                if (const int c = OPERATOR(); c > 0) crit_set_connector(p, c);
                redraw();   // the question used rows 10-14 and the message line
                break;
            case '-':
                if (last == 0) {
                    beep();
                    break;
                }
                crit_set_connector(p, 0);
                redraw();
                break;
            case rt::K::ESC:
                SEE(p, M_NORM);
                restore_state(saved);
                return;
            default: beep(); break;
        }
    }
}

}  // namespace plavik
