// Fuzz target for the registry import: the line reader and the parser
// together, writing into a fresh jobs table. Any file either imports or
// ends the import with a table error; afterwards the table opens again
// with one record per announcement begun, and every remark reads back.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/globals.h"
#include "data/tables.h"
#include "fuzz/support/fuzz_target.h"
#include "import/announcement.h"
#include "import/job_writer.h"
#include "import/registry.h"
#include "platform/core/errors.h"
#include "platform/runtime/runtime.h"
#include "platform/io/files.h"
#include "platform/table/table.h"
#include "platform/platform.h"

namespace {

using Lines = plavik::RegistryLines;

}  // namespace

int fuzz_one(const uint8_t* data, size_t size) {
    using namespace plavik;
    fuzz::fresh_dir();
    fuzz::fresh_runtime();
    fuzz::put("reg.txt", std::string(reinterpret_cast<const char*>(data), size));
    create_jobs();
    open_jobs();
    rt::Table& t = *rt::runtime().areas.current();
    const int h = rt::file_open("reg.txt");
    if (h < 0) std::abort();
    reset_line_reader();
    long begun = 0;
    try {
        JobWriter writer(t);
        for (int i = 0; i < 3; ++i) FREADCR(h);
        Lines lines(h);
        parse_announcements(lines, writer, globals().SOFTCR);
        begun = writer.jobs();
    } catch (const rt::TableError& e) {
        if (std::string(e.what()).empty()) std::abort();
        begun = -1;
    } catch (const rt::ProgramEnd&) {
        std::abort();   // no key was pressed
    }
    rt::file_close(h);
    rt::runtime().areas.close_all();

    // The table as the next start sees it.
    try {
        std::unique_ptr<rt::Table> again = rt::Table::open("PLAVIK.DBF");
        if (begun >= 0 && again->reccount() != begun) std::abort();
        const int remarks = again->field_index("REMARKS");
        for (again->go_top(); !again->eof(); again->skip()) again->get(remarks);
    } catch (const rt::TableError&) {
        std::abort();   // what the import wrote must open again
    }
    return 0;
}
