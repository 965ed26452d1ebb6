// The interactive services built on the screen and keyboard: light-bar menu,
// entry fields, pick list, memo viewer and editor, console and alternate
// output, printer output.
#pragma once
#include <functional>
#include <variant>
#include <string>
#include <vector>

#include "platform/value.h"

namespace rt {

// --- light-bar menu -------------------------------------------------------
// Places a prompt; its message shows on Settings::message_row (centred when
// message_center) while the bar is on it.
void prompt(int row, int col, const std::string& text, const std::string& message = "");
// Runs the pending prompts with the bar on prompt `start` (1-based; out of
// range: 1) and clears them. Arrows move (all four), Home, End; Enter gives
// the prompt's number, Esc 0; a first letter chooses at once; wrap as set.
int menu_to(int start);

// --- entry fields ---------------------------------------------------------
struct Get {
    int row = 0, col = 0;
    std::variant<std::string*, double*, bool*, Date*> var;
    std::string picture;
    bool has_range = false;
    double lo = 0, hi = 0;
    std::function<bool()> check;        // refused: the cursor stays in the field

    Get& range(double l, double h) { has_range = true; lo = l; hi = h; return *this; }
    Get& valid(std::function<bool()> f) { check = std::move(f); return *this; }
};
// Places an entry field on a variable; it is shown at once in the enhanced
// colour. Pictures: "@!", "!", "!!!", "9", "99", "9999", "Y", "@S60@!",
// "@!@s80"; dates are mm/dd/yy; a text field is as wide as its value.
Get& get(int row, int col, std::string& var, const std::string& picture = "");
Get& get(int row, int col, double& var, const std::string& picture = "");
Get& get(int row, int col, bool& var, const std::string& picture = "");
Get& get(int row, int col, Date& var, const std::string& picture = "");
// READ: edits the pending fields in order, then clears them. Returns the key
// that ended it (Esc 27, Enter 13, PgUp, PgDn, Ctrl-W, Down past the last
// field; Up on the first field stays there), 0 when no field was pending.
// Esc drops the edit of the current field; fields already left keep theirs.
// Ins toggles Settings::insert, which stays as left.
int read();
void clear_gets();
bool updated();          // the last read changed a value

// --- pick list ------------------------------------------------------------
// Lines in the window rows top..bottom, columns left..right; the bar starts
// on line `start`. Arrows, Home, End, PgUp, PgDn; Enter gives the line's
// number, Esc 0.
int achoice(int top, int left, int bottom, int right,
            const std::vector<std::string>& lines, int start = 1);

// --- memo viewer and editor -----------------------------------------------
enum class MemoMode { Display, Browse, Edit };
// Display draws and returns at once; Browse scrolls until Esc; Edit returns
// the edited text on Ctrl-W and the text unchanged on Esc (lastkey() tells).
std::string memoedit(const std::string& text, int top, int left, int bottom, int right,
                     MemoMode mode);
// Word wrap to a width: CR LF ends a paragraph, the soft break (141 + blank)
// reads as a word space, a word longer than the width is cut.
std::vector<std::string> wrap_text(const std::string& text, int width);
int mlcount(const std::string& text, int width);
std::string memoline(const std::string& text, int width, int n);   // 1-based, padded to width

// --- console output -------------------------------------------------------
void qout(const std::string& text);     // new line, then text
void qqout(const std::string& text);    // text at the cursor
// Copy console output into name + ".TXT" (a name with its own extension keeps
// it; an existing file replaced); "" closes it.
void set_alternate(const std::string& name);
void alternate_on(bool on);
void console_on(bool on);

// --- printer --------------------------------------------------------------
// The byte stream named by PLAVIK_PRINTER ("file", "|command"); default the
// file PLAVIK.PRN. A stream that cannot be opened or written asks
// "Retry? (Y/N)" on row 0.
void print_at(int row, int col, const std::string& text);   // CR LF to the row, spaces to the column
void print_out(const std::string& text);                    // at the printer's position
void print_eject();                                          // form feed; row and column 0
int prow();
int pcol();
void printer_close();                                        // the next output starts at row and column 0

}  // namespace rt
