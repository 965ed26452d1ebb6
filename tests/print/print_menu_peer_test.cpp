// The print menu with a printer that is not ready: the marks on disk, as
// dbfread reads them, are as they were.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/startup.h"
#include "print_menu_fixture.h"

namespace plavik::test {
namespace {

TEST_F(PrintMenu, PrinterNotReadyEndsOnNWithTheTableAsItWas) {
    make_six();
    select("GRADE1 = 1");
    jobs_table().go(2);
    setenv("PLAVIK_PRINTER", dir().c_str(), 1);   // a directory
    // F5 is taken by the poll before the first job, which goes on.
    keys().script("MF{Enter}{F5}N");
    EXPECT_THROW(PRINT(), rt::ProgramEnd);
    EXPECT_EQ(rt::rtrim(row(0)), "Printer not ready Retry? (Y/N)");
    EXPECT_EQ(jobs_table().filter(), "GRADE1 = 1");
    EXPECT_EQ(jobs_table().recno(), 2);
    EXPECT_EQ(marks_on_disk(), "NYNNYN");
}

}  // namespace
}  // namespace plavik::test
