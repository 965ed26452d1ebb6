// The file date stamps: reading a file's date, and the two native functions.
#include "data/tables.h"

#include "platform/io/files.h"

namespace plavik {

rt::Date FDATE(const std::string& file) {
    int h = rt::file_open(file, rt::FO_READ);
    if (h < 0) return rt::Date();
    int word = GETDATE(h);
    rt::file_close(h);
    const int years = word / 512;
    const int rest = word - years * 512;
    const int month = rest / 32;
    const int day = rest - month * 32;
    // The machine's stamp keeps its real year (2026 stays 2026).
    return rt::Date::from_ymd(1980 + years, month, day);
}

int GETDATE(int handle) { return rt::getdate(handle); }

int SETDATE(int handle, int year80, int month, int day) { return rt::setdate(handle, year80, month, day); }

}  // namespace plavik
