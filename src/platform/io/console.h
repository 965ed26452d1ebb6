// Console output: lines that scroll, and their copy in the alternate text file.
#pragma once
#include <string>

#include "platform/screen/color.h"

namespace rt {

void qout(const std::string& text);     // new line, then text
void qqout(const std::string& text);    // text at the cursor
// Copy console output into name + ".TXT" (a name with its own extension keeps
// it; an existing file replaced); "" closes it.
void set_alternate(const std::string& name);
void alternate_on(bool on);
void console_on(bool on);

// Plain console text at the cursor in attribute a: CR, LF, BS, TAB and BEL
// act, other bytes show as glyphs; the screen scrolls at the last row.
void console_write(const std::string& text, Attr a);

}  // namespace rt
