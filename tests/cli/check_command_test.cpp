// plavik check on a sound data directory and on a table of damage: what it
// says, its exit status, and every file of the directory unchanged byte for
// byte.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "cli/commands.h"
#include "data/tables.h"
#include "platform/runtime/runtime.h"
#include "platform/table/table.h"
#include "subset/criterion.h"
#include "subset/subset_format.h"
#include "support/headless.h"

namespace plavik::cli {
namespace {

namespace fs = std::filesystem;

// Every file of the directory and its bytes (a directory or FIFO by its kind).
std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> out;
    // The iteration order is unspecified, but the map sorts by name, so two snapshots compare
    // equal whenever names and contents do.
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        // The link test comes first because is_directory and is_regular_file follow links and
        // would report the target instead. Special files are never opened: reading a FIFO that has
        // no writer would block the test.
        if (e.is_symlink()) out[name] = "symlink to " + fs::read_symlink(e.path()).string();
        else if (e.is_directory()) out[name] = "directory";
        else if (!e.is_regular_file()) out[name] = "special file";
        else {
            std::ifstream f(e.path(), std::ios::binary);
            std::ostringstream o;
            o << f.rdbuf();
            out[name] = o.str();
        }
    }
    return out;
}

// Every line, the last too, gets a newline, so an expected text can span two lines or end in a
// newline to pin where a line stops.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

uint32_t le32(const std::string& b, size_t at) {
    // Each byte goes through uint8_t first: a plain char may be signed, and a byte from 0x80 up
    // would then spread ones over the higher bits. Bytes 2C 01 00 00 give 44 + 1 * 256 = 300.
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
void put_le32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 0xff);
}
uint16_t le16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

// Where a field of record n starts in a data file's bytes.
size_t field_at(const std::string& dbf, long n, const std::string& field) {
    // Byte 0 of a record is its deletion flag, so fields start at 1. The loop walks the 32-byte
    // descriptors up to the '\r' that ends them, adding each field's length (byte 16) until the
    // name matches: after MARKED, one byte wide, TITLE starts at 2. The result adds the header
    // length (bytes 8-9) and n - 1 record lengths (bytes 10-11), so n counts from 1.
    size_t off = 1;
    for (size_t d = 32; d + 32 <= dbf.size() && dbf[d] != '\r'; d += 32) {
        if (std::string(dbf.c_str() + d) == field) return le16(dbf, 8) + size_t(n - 1) * le16(dbf, 10) + off;
        off += uint8_t(dbf[d + 16]);
    }
    // An unknown name fails the test but does not stop it: the caller goes on with offset 0, the
    // first byte of the header.
    ADD_FAILURE() << "no field " << field;
    return 0;
}

// Members are public because the lambdas in the damage table reach them through a Check&, which
// protected access would refuse even inside a TEST_F body. File names are relative, so the tests
// count on dir_ being the working directory.
class Check : public test::Headless {
public:
    // A sound directory: the sample registry imported, the settings and
    // help tables, two subset files.
    void SetUp() override {
        Headless::SetUp();
        write_file("autoexec.sub", encode_subfile(SubFile{"", {CritItem{kind::GRADE1, 1, rt::Value(7), 0}}}));
        write_file("CLERKS.SUB", encode_subfile(SubFile{"", {CritItem{kind::TITLE, 1, rt::Value("CLERK"), 0}}}));
        Command c;
        c.form = Form::Import;
        c.operands = {std::string(PLAVIK_SOURCE_DIR) + "/samples/wao.txt"};
        // A failed import ends SetUp here and gtest then skips the test body, so no test runs on a
        // half-made directory.
        ASSERT_EQ(run_command(c), EXIT_OK);
        create_settings();
        // The help text is a memo field, so the .DBT has to come along with the .DBF.
        for (const char* f : {"PLVHLP.DBF", "PLVHLP.DBT"}) fs::copy_file(std::string(PLAVIK_BINARY_DIR) + "/help/" + f, f);
    }
    // Wraps the check in two snapshots, so each test that calls it also proves that nothing in
    // dir_ was written, added or removed. The directory may already be damaged: it is compared
    // with its state just before the call.
    int check(std::vector<std::string>& lines) {
        const auto before = snapshot(dir_);
        const int code = check_data_directory(lines);
        EXPECT_EQ(snapshot(dir_), before) << "check changed the directory";
        return code;
    }
    void put(const std::string& file, const std::string& bytes) { write_file(file, bytes); }
    // The change works on the whole file in memory and may lengthen or shorten it, as the 5000
    // added bytes and the cut to 20 do.
    void edit(const std::string& file, const std::function<void(std::string&)>& change) {
        std::string b = read_file(file);
        change(b);
        write_file(file, b);
    }
};

TEST_F(Check, ASoundDirectoryIsSaidSoundLineByLineWithStatusZero) {
    std::vector<std::string> lines;
    EXPECT_EQ(check(lines), EXIT_OK);
    // Three tables and two subset files make five lines. This has to stop the test on a shorter
    // list, since the indexing below is unchecked.
    ASSERT_EQ(lines.size(), 5u) << joined(lines);
    EXPECT_EQ(lines[0], "PLAVIK.DBF: sound, 300 jobs, 0 marked");
    EXPECT_EQ(lines[1], "PLAVIK.INI: sound, settings");
    // Compared only up to the comma, 18 characters, because the rest depends on the contents of
    // the help table.
    EXPECT_EQ(lines[2].substr(0, 18), "PLVHLP.DBF: sound,");
    // In byte order 'C' (67) comes before 'a' (97), so CLERKS.SUB is expected ahead of
    // autoexec.sub.
    EXPECT_EQ(lines[3], "CLERKS.SUB: sound, 1 condition");
    EXPECT_EQ(lines[4], "autoexec.sub: sound, 1 condition");
}

TEST_F(Check, AFreshDirectoryIsSoundToo) {
    fs::create_directory("fresh");
    ASSERT_EQ(chdir("fresh"), 0);
    std::vector<std::string> lines;
    // Called directly, not through check(): a snapshot of dir_ records "fresh" merely as a
    // directory and would miss a file made inside it. The is_empty test below does that work.
    // Missing tables are no damage, so the status stays EXIT_OK.
    EXPECT_EQ(check_data_directory(lines), EXIT_OK) << joined(lines);
    EXPECT_EQ(joined(lines),
              "PLAVIK.DBF: missing; a start makes an empty jobs table\n"
              "PLAVIK.INI: missing; a start makes it with the defaults\n"
              "PLVHLP.DBF: missing; a start copies the installed help table\n");
    EXPECT_TRUE(fs::is_empty("."));
}

// Each damage: what it does to the sound directory, and a line check must
// say about it.
struct Damage {
    const char* name;
    std::function<void(Check&)> make;
    // A part of the joined output, not all of it; a text with a newline inside also fixes which
    // line follows which.
    const char* says;
};

TEST_F(Check, EachDamageIsToldInItsLineWithStatusOneAndNothingChanged) {
    const Damage cases[] = {
        {"a header counting more records than there are",
         [](Check& c) { c.edit("PLAVIK.DBF", [](std::string& b) { put_le32(b, 4, le32(b, 4) + 5); }); },
         "PLAVIK.DBF: a start opens it repaired in memory, 300 jobs, 0 marked:\n"
         "PLAVIK.DBF: The header counts 305 records; the file holds 300 whole records"},
        {"a header counting no records", [](Check& c) { c.edit("PLAVIK.DBF", [](std::string& b) { put_le32(b, 4, 0); }); },
         "PLAVIK.DBF: a start opens it repaired in memory, 300 jobs, 0 marked:\n"
         "PLAVIK.DBF: The header counts 0 records; the file holds 300 whole records"},
        {"a header counting one record", [](Check& c) { c.edit("PLAVIK.DBF", [](std::string& b) { put_le32(b, 4, 1); }); },
         "The header counts 1 record; the file holds 300 whole records"},
        {"a header counting one record too few",
         [](Check& c) { c.edit("PLAVIK.DBF", [](std::string& b) { put_le32(b, 4, 299); }); },
         "The header counts 299 records; the file holds 300 whole records"},
        {"5,000 bytes after the end mark",
         [](Check& c) { c.edit("PLAVIK.DBF", [](std::string& b) { b += std::string(5000, 'x'); }); },
         "PLAVIK.DBF: opens as it is, 300 jobs, 0 marked, but:\n"
         "PLAVIK.DBF: 5000 bytes after the last record are no records: they are kept as they are."},
        {"a header length one byte long",
         [](Check& c) {
             c.edit("PLAVIK.DBF", [](std::string& b) {
                 // Raises only the low byte of the header length, with no carry. Every record is
                 // then read one byte late: of the 300, ten are told one by one and 290 are
                 // counted.
                 b[8] = char(uint8_t(b[8]) + 1);
             });
         },
         "PLAVIK.DBF: 290 more records a reader could not read"},
        {"MARKED stored as a number",
         [](Check& c) { c.edit("PLAVIK.DBF", [](std::string& b) { b[32 + 11] = 'N'; }); },
         "PLAVIK.DBF: its fields are not the program's: MARKED is not a logical field; a start keeps it aside with "
         "PLAVIK.DBT"},
        {"the help table with a character field",
         [](Check& c) { c.edit("PLVHLP.DBF", [](std::string& b) { b[32 + 11] = 'C'; }); },
         "PLVHLP.DBF: its fields are not the program's: TEXT is not a memo field; a start runs without help"},
        {"a data file cut inside its header",
         [](Check& c) { c.edit("PLAVIK.DBF", [](std::string& b) { b.resize(20); }); },
         "PLAVIK.DBF: PLAVIK.DBF is damaged: the file is truncated; a start keeps it aside with PLAVIK.DBT and makes a "
         "new jobs table\n"},
        {"the memo file gone", [](Check&) { fs::remove("PLAVIK.DBT"); }, "a start keeps it aside with PLAVIK.DBT"},
        {"a memo reference past the memo file",
         [](Check& c) {
             // The new reference is ten characters, as wide as the old one, so the file keeps its
             // length and no other field moves.
             c.edit("PLAVIK.DBF", [](std::string& b) { b.replace(field_at(b, 3, "REMARKS"), 10, "    999999"); });
         },
         "PLAVIK.DBF: a start opens it repaired in memory, 300 jobs, 0 marked:\n"
         "PLAVIK.DBF: 1 memo reference cannot be followed"},
        {"a date no reader can read",
         [](Check& c) { c.edit("PLAVIK.DBF", [](std::string& b) { b.replace(field_at(b, 17, "DATE1"), 8, "2026AB01"); }); },
         "PLAVIK.DBF: record 17: DATE1 holds no date (\"2026AB01\")"},
        {"a number no reader can read",
         [](Check& c) { c.edit("PLAVIK.DBF", [](std::string& b) { b.replace(field_at(b, 2, "NO_JOBS"), 2, "x1"); }); },
         "PLAVIK.DBF: record 2: NO_JOBS holds no number (\"x1\")"},
        {"a settings table that is no table", [](Check& c) { c.put("PLAVIK.INI", "not a table"); },
         "PLAVIK.INI: PLAVIK.INI is damaged: the file is truncated; a start keeps it aside and sets the defaults"},
        {"the help table's place taken by a directory",
         [](Check&) {
             fs::remove("PLVHLP.DBF");
             fs::create_directory("PLVHLP.DBF");
         },
         "PLVHLP.DBF: PLVHLP.DBF is not a file; a start runs without help"},
        {"a memo file without its table",
         [](Check&) {
             // The .DBT stays behind on purpose; the case "the memo file gone" is the reverse.
             fs::remove("PLAVIK.DBF");
         },
         "PLAVIK.DBT: found without PLAVIK.DBF; a start keeps it aside and makes a new jobs table"},
        {"a damaged subset file", [](Check& c) { c.put("BROKEN.SUB", "garbage"); },
         "BROKEN.SUB: damaged (ends too soon); a load refuses it"},
        {"a FIFO as autoexec.sub",
         [](Check&) {
             fs::remove("autoexec.sub");
             // mkfifo fails on a name in use, hence the removal first. A check that opened this
             // FIFO for reading would hang, as nothing writes to it.
             mkfifo("autoexec.sub", 0600);
         },
         "autoexec.sub: not a regular file; a load refuses it"},
    };
    const auto sound = snapshot(dir_);
    for (const Damage& d : cases) {
        // Damage must not add up, so each case starts by emptying the directory. The loop runs
        // over a finished snapshot, not over the directory being emptied.
        for (const auto& [name, bytes] : snapshot(dir_)) fs::remove_all(name);
        // Writing the bytes back restores regular files only, since a snapshot holds just a word
        // for any other kind; the sound directory must therefore consist of plain files.
        for (const auto& [name, bytes] : sound) write_file(name, bytes);
        d.make(*this);
        std::vector<std::string> lines;
        EXPECT_EQ(check(lines), EXIT_FAILED) << d.name << "\n" << joined(lines);
        EXPECT_NE(joined(lines).find(d.says), std::string::npos) << d.name << "\n" << joined(lines);
    }
}

TEST_F(Check, TablesInUseByAnotherProgramGiveStatusThree) {
    const auto held = rt::Table::open("PLAVIK.DBF");   // as the program on the screen holds it
    std::vector<std::string> lines;
    // The table stays held while the check runs, because held lives to the end of the test. Both
    // opens happen in one process, so the hold has to count there too, and the status differs from
    // the one for damage.
    EXPECT_EQ(check(lines), EXIT_IN_USE);
    EXPECT_EQ(lines.at(0), "PLAVIK.DBF: PLAVIK.DBF is in use by another program.") << joined(lines);
}

TEST_F(Check, ManyUnreadableRecordsAreToldTenThenCounted) {
    edit("PLAVIK.DBF", [](std::string& b) {
        // MGMT is a logical field, one byte wide, so one assignment replaces its whole value in
        // each of records 1 to 25.
        for (long r = 1; r <= 25; ++r) b[field_at(b, r, "MGMT")] = 'X';
    });
    std::vector<std::string> lines;
    EXPECT_EQ(check(lines), EXIT_FAILED);
    // One heading, ten records told, one line for the other 25 - 10 = 15, and one line each for
    // the settings, the help table and the two subset files: 1 + 10 + 1 + 4 = 16.
    ASSERT_EQ(lines.size(), 16u) << joined(lines);
    EXPECT_EQ(lines[1], "PLAVIK.DBF: record 1: MGMT holds no logical value (\"X\")");
    EXPECT_EQ(lines[10], "PLAVIK.DBF: record 10: MGMT holds no logical value (\"X\")");
    EXPECT_EQ(lines[11], "PLAVIK.DBF: 15 more records a reader could not read");
}

}  // namespace
}  // namespace plavik::cli
