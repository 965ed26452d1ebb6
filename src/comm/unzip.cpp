#include "comm/unzip.h"

#include <string>

#include "app/globals.h"
#include "app/shared.h"
#include "platform/io/command.h"
#include "platform/platform.h"

namespace plavik {

void UNZIP() {
    rt::WorkAreas& a = rt::R().areas;
    const int prev = a.selected();
    std::string unzip;
    if (a.select("SETTINGS") && a.current()) unzip = a.current()->get("UNZIP").text();
    a.select(prev);

    // "unzip -o" + a blank + the download; an empty command gives no blank.
    std::string command = rt::ltrim(rt::rtrim(unzip) + " ") + PADR(G().M_DOWNLOAD, 64);

    rt::Screen& s = rt::R().screen;
    s.clear();
    s.say(4, 0, "Please enter unzip command");
    // The command keeps the case it is typed in: names and options are
    // case sensitive here.
    rt::get(5, 0, command, "@S80");
    MYREAD();
    if (rt::lastkey() == rt::K::ESC) return;

    // The output starts a line below the field; the scroll then closes the
    // gap and frees the message line.
    s.set_cursor(7, 0);
    rt::run_command(rt::rtrim(command));
    s.scroll(6, 0, 23, rt::COLS - 1, 1);
    MSG("");
}

}  // namespace plavik
