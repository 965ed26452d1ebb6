#include "comm/unzip.h"

#include <string>

#include "base/globals.h"
#include "base/message_line.h"
#include "comm/modem_run.h"
#include "data/settings_table.h"
#include "platform/io/command.h"
#include "platform/platform.h"

namespace plavik {

void UNZIP() {
    const std::string unzip = setting_text("UNZIP");

    // "unzip -o" + a blank + the download; an empty command gives no blank.
    // A name that starts with "-" is offered behind "./": a file name, never
    // an option, whatever the command.
    const std::string& download = modem_run().M_DOWNLOAD;
    const std::string name = download.compare(0, 1, "-") == 0 ? "./" + download : download;
    std::string command = rt::ltrim(rt::rtrim(unzip) + " ") + PADR(name, 64);

    rt::Screen& s = rt::runtime().screen;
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
