// The import's tables read by another dBASE reader (dbfread).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "import_fixture.h"
#include "registry_fixture.h"
#include "support/command_output.h"
#include "platform/platform.h"

namespace plavik::test {
namespace {

// Every record against the generator's own account of the sample, read
// back by another dBASE reader.
TEST_F(Import, SampleRegistryReadByDbfread) {
    ASSERT_EQ(system("/usr/bin/python3 -c 'import dbfread'"), 0) << "python3-dbfread is missing: tools/deps.sh installs it";
    const std::string src = PLAVIK_SOURCE_DIR;
    const std::string gen = "/usr/bin/python3 " + src + "/samples/make_registry.py 300 wao.txt --csv expect.csv";
    ASSERT_EQ(system(gen.c_str()), 0);
    NEWJOB();
    rt::runtime().areas.close_all();
    const std::string check = "/usr/bin/python3 " + src + "/tests/import/compare_sample.py PLAVIK.DBF expect.csv";
    EXPECT_EQ(system(check.c_str()), 0);
}

TEST_F(Import, AnEndOfMemoByteInARemarkIsKeptAsASpace) {
    std::string reg = small_registry(2);
    reg.replace(reg.find("REMARKS: TEXT 1"), 15, "REMARKS: A\x1A" "B TEXT 1");
    import_ok(reg);
    EXPECT_EQ(text(1, "REMARKS"), "A B TEXT 1");
    EXPECT_EQ(text(2, "REMARKS"), "TEXT 2");
    rt::runtime().areas.close_all();
    write_file("read.py", "import dbfread\nfor r in dbfread.DBF('PLAVIK.DBF'):\n    print(r['REMARKS'])\n");
    EXPECT_EQ(command_output("/usr/bin/python3 read.py"), "A B TEXT 1\nTEXT 2\n");
}

}  // namespace
}  // namespace plavik::test
