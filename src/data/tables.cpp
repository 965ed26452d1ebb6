// The layouts of the program's tables and their creation from field lists.
#include "data/tables.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/retry.h"
#include "data/table_check.h"
#include "platform/runtime/runtime.h"
#include "platform/io/files.h"
#include "platform/core/text.h"
#include "platform/ui/picture.h"
#include "platform/table/table.h"
#include "platform/table/workareas.h"

namespace plavik {

// Each table is described by three parallel strings, which NEW_APPEND() cuts into fields and
// writes to a temporary structure table, then reads back to create the real one. Creating the
// settings and the jobs table builds on that, with a working name or a file kept aside so that
// existing data is not overwritten half way. Opening goes through the shared work areas, where
// table_in_area() finds the tables again. Names, types and widths must stay in step, field by
// field.
const char* const JOBS_NAMES =
    "MARKED    TITLE     AREA      MGMT      GRADE1    GRADE2    ANNOUNCENONO_JOBS   "
    "DATE1     DATE2     ADDR1     ADDR2     ADDR3     ADDR4     ADDR5     PHONE     "
    "CONTACT   REMARKS   ORDER     ";
const char* const JOBS_TYPES = "LCCLNNCNDDCCCCCCCMN";
// Two digits a field: 01 for MARKED, 38 for TITLE, 17 for AREA.
const char* const JOBS_WIDTHS = "01381701020220020808282828282815801004";

const char* const SETTINGS_NAMES =
    "PORT      BAUD      PARITY    STOP      WORD      DUPLEX    ANSI      BBS_NAME  "
    "DIALNO    MODEM_INITDELAY     SEC2SIT4CDBASEIO    IRQ       RTS_CTS   XON_XOFF  "
    "UNZIP     ";
const char* const SETTINGS_TYPES = "NNNNNNLCCCNNCNLLC";
// Three columns a field, since MODEM_INIT needs 120; short widths are padded with blanks on the
// left.
const char* const SETTINGS_WIDTHS = "  1  6  1  1  1  1  1 20 20120  2  2  4  1  1  1 80";

const char* const HELP_NAMES = "TEXT      ";
const char* const HELP_TYPES = "M";
const char* const HELP_WIDTHS = "10";

namespace {

// The file name as the program creates it: the name part in upper case,
// with .DBF when it has no extension; the directory part as given.
std::string table_file_name(const std::string& file) {
    std::string dir = rt::dir_part(file);
    std::string base = file.substr(dir.size());
    base = rt::upper(base);
    if (base.find('.') == std::string::npos) base += ".DBF";
    return dir + base;
}

}  // namespace

void NEW_APPEND(const std::string& names, const std::string& types, const std::string& widths,
                const std::string& file) {
    // The structure, one entry per field as the structure table has its
    // records (name, type, width; no decimals), held in memory: a table
    // on disk that is made, read back and deleted within this call would
    // only cost its writing, and no reader ever sees it.
    rt::Table::create(table_file_name(file), field_list(names, types, widths));
}

void create_settings() {
    // Made whole under a name of its own, then named PLAVIK.INI: a failure
    // on the way never leaves a settings table without its record. What
    // went wrong is told of PLAVIK.INI, the file the user knows.
    const std::string making = "PLAVIK.IN$", target = "PLAVIK.INI";
    try {
        NEW_APPEND(SETTINGS_NAMES, SETTINGS_TYPES, SETTINGS_WIDTHS, making);
        auto t = rt::Table::open(making);
        t->append_blank();
        const struct { const char* field; int value; } numbers[] = {
            {"PORT", 0}, {"BAUD", 2400}, {"PARITY", 0}, {"STOP", 1},        {"WORD", 8},
            {"DUPLEX", 0}, {"DELAY", 18}, {"SEC2SIT4CD", 30}, {"IRQ", 4},
        };
        for (const auto& n : numbers) t->set(n.field, rt::Value(n.value));
        for (const char* l : {"ANSI", "RTS_CTS", "XON_XOFF"}) t->set(l, rt::Value(false));
        t->set("BASEIO", rt::Value("3F8"));
    // Info-ZIP's unzip, told to overwrite without asking (its question
    // would wait on a pipe).
    t->set("UNZIP", rt::Value("unzip -o"));
        t->sync();   // the record on the disk before the table takes its name
        t.reset();
        if (!rt::file_replace(making, target))
            throw rt::TableError("Cannot create " + target + ": " + std::strerror(rt::file_error()), true);
    } catch (const rt::TableError& e) {
        rt::file_delete(making);
        std::string what = e.what();
        for (size_t at = what.find(making); at != std::string::npos; at = what.find(making, at))
            what.replace(at, making.size(), target);
        throw rt::TableError(what, e.open_failure());
    } catch (...) {
        rt::file_delete(making);
        throw;
    }
}

std::string keep_aside(const std::string& file) { return keep_aside(std::vector<std::string>{file}); }

std::string keep_aside(const std::vector<std::string>& files) {
    std::vector<std::string> present;
    for (const std::string& f : files)
        if (rt::file_exists(f)) present.push_back(f);
    // An empty list makes at() throw std::out_of_range; a list of absent files gives the
    // TableError.
    if (present.empty()) throw rt::TableError("Cannot keep " + files.at(0) + " aside: " + std::strerror(ENOENT), true);
    const auto numbered = [](const std::string& file, int n) {
        const size_t dot = file.rfind('.');
        // Without a dot the whole name is the stem: PLAVIK.DBT with 3 gives PLAVIK03.DBT, and NAME
        // gives NAME03.
        const std::string stem = file.substr(0, dot), ext = dot == std::string::npos ? "" : file.substr(dot);
        return stem + (n < 10 ? "0" : "") + std::to_string(n) + ext;
    };
    for (int n = 1; n <= 99; ++n) {
        bool free = true;
        // One number must be free for every present file, so a table and its memo file stay
        // recognizable as a pair.
        for (const std::string& f : present) free = free && !rt::file_exists(numbered(f, n));
        if (!free) continue;
        for (const std::string& f : present) {
            if (!rt::file_rename(f, numbered(f, n)))
                throw rt::TableError("Cannot keep " + f + " aside: " + std::strerror(rt::file_error()), true);
        }
        return numbered(present.front(), n);
    }
    throw rt::TableError("Cannot keep " + present.front() + " aside: " + std::strerror(EEXIST), true);
}

std::string create_jobs() {
    std::string kept;
    // REMARKS is a memo field, so creating the table also makes a PLAVIK.DBT; an orphaned one is
    // moved away first to save its texts.
    if (!rt::file_exists("PLAVIK.DBF") && rt::file_exists("PLAVIK.DBT")) kept = keep_aside("PLAVIK.DBT");
    NEW_APPEND(JOBS_NAMES, JOBS_TYPES, JOBS_WIDTHS, "PLAVIK.DBF");
    return kept;
}

void open_jobs() {
    rt::WorkAreas& a = rt::runtime().areas;
    a.select(JOBS_AREA);
    with_retry([&] { a.use("PLAVIK.DBF", "PLAVIK"); });
}

rt::Table& table_in_area(int area, const std::string& name) {
    rt::Table* t = rt::runtime().areas.area(area);
    if (!t) throw rt::TableError("The " + name + " table is not open");
    return *t;
}

}  // namespace plavik
