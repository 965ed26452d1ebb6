// Entry fields and READ: fields placed on variables, edited in order.
#pragma once
#include <functional>
#include <string>
#include <variant>

#include "platform/core/value.h"

namespace rt {

struct Get {
    int row = 0, col = 0;
    std::variant<std::string*, double*, bool*, Date*> var;
    std::string picture;
    bool has_range = false;
    double lo = 0, hi = 0;
    std::function<bool()> check;        // refused: the cursor stays in the field
    std::string only;                   // when set, the only characters a text field takes
    bool replace = false;               // the first character typed blanks the rest of the field

    Get& range(double l, double h) { has_range = true; lo = l; hi = h; return *this; }
    Get& valid(std::function<bool()> f) { check = std::move(f); return *this; }
    // The characters the field takes, as the picture makes them ("FC " after
    // "!"); any other key is refused with the beep, as a Y/N field refuses it.
    Get& accepts(std::string chars) { only = std::move(chars); return *this; }
    // The first character typed replaces what the field held from the
    // cursor on, so that a shorter value keeps nothing of the old one; the
    // cursor keys move over the old value first, and what the user has typed
    // or deleted is typed over as in any field.
    Get& replaces() { replace = true; return *this; }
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

}  // namespace rt
