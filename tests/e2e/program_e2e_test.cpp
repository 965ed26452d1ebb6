// The real binary in tmux at 80 x 25: a new user's first road, the screen's
// box characters and colours, the keys as the key tester reports them, and a
// key that ends an import.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/core/text.h"
#include "platform/ui/picture.h"
#include "platform/table/table.h"
#include "support/headless.h"
#include "tmux_session.h"

namespace plavik::test {
namespace {

namespace fs = std::filesystem;

class E2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmux_available()) << "tmux is missing: tools/deps.sh installs it";
        dir_ = make_temp_dir("e2e");
    }
    void TearDown() override {
        if (!dir_.empty()) remove_tree(dir_);
    }
    void copy_sample() {
        fs::copy_file(fs::path(PLAVIK_SOURCE_DIR) / "samples" / "wao.txt", fs::path(dir_) / "wao.txt");
    }
    std::string dir_;
};

// A jobs table whose header cannot be read: kept aside with its memo file,
// then the first-time question, and the import that fills a new table.
TEST_F(E2E, ADamagedJobsTableIsKeptAsideAndTheRegistryImportedAgain) {
    copy_sample();
    const std::string dbf = (fs::path(dir_) / "PLAVIK.DBF").string();
    rt::Table::create(dbf, {{"TITLE", 'C', 38, 0}, {"REMARKS", 'M', 10, 0}});
    std::string bytes;
    {
        std::ifstream in(dbf, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    bytes[8] = bytes[9] = 0;   // header length 0
    std::ofstream(dbf, std::ios::binary | std::ios::trunc) << bytes;
    TmuxSession s(dir_);
    ASSERT_TRUE(s.wait_for("Jobs table damaged: kept as PLAVIK01.DBF/.DBT.")) << pane_dump(s);
    s.send_script("{Enter}");
    ASSERT_TRUE(s.wait_for("Would you like to create the jobs database (Y/N)?")) << pane_dump(s);
    s.send_script("{Enter}");
    ASSERT_NO_FATAL_FAILURE(import_offered_file(s));
    quit_program(s);
    std::ifstream kept(fs::path(dir_) / "PLAVIK01.DBF", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), bytes);
    EXPECT_TRUE(fs::exists(fs::path(dir_) / "PLAVIK01.DBT"));
}

// Empty directory, first-time question, import of the sample registry, the
// full main menu with the count and the dates, then Quit.
TEST_F(E2E, NewUserImportsTheSampleRegistry) {
    copy_sample();
    TmuxSession s(dir_);
    ASSERT_TRUE(s.wait_for("Would you like to create the jobs database (Y/N)?")) << pane_dump(s);
    EXPECT_EQ(s.row(23).rfind("Would you like to create the jobs database (Y/N)?  Y", 0), 0u) << pane_dump(s);
    s.send_script("{Enter}");
    ASSERT_TRUE(s.wait_for("Enter source filename")) << pane_dump(s);
    EXPECT_NE(s.row(22).find("*.TXT"), std::string::npos) << pane_dump(s);
    s.send_script("{Enter}");
    ASSERT_TRUE(s.wait_for("Pls select file to import")) << pane_dump(s);
    EXPECT_NE(s.pane().find("wao.txt"), std::string::npos) << pane_dump(s);
    s.send_script("{Enter}");
    ASSERT_TRUE(s.wait_for("MAIN MENU", 60)) << pane_dump(s);
    ASSERT_TRUE(s.wait_for("View Database")) << pane_dump(s);
    const std::string r8 = s.row(8), r10 = s.row(10);
    ASSERT_GT(job_count(s), 100) << pane_dump(s);
    EXPECT_TRUE(std::regex_search(r8, std::regex("Registry:\\s+\\d\\d/\\d\\d/26"))) << pane_dump(s);
    EXPECT_TRUE(std::regex_search(r10, std::regex("Created:\\s+\\d\\d/\\d\\d/\\d\\d")))
        << pane_dump(s);
    quit_program(s);
    EXPECT_TRUE(fs::exists(fs::path(dir_) / "PLAVIK.DBF"));
    EXPECT_TRUE(fs::exists(fs::path(dir_) / "PLAVIK.INI"));
}

// A registry of the sample's announcements repeated `times` times.
void write_long_registry(const fs::path& to, int times) {
    std::ifstream in(fs::path(PLAVIK_SOURCE_DIR) / "samples" / "wao.txt", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    size_t body = 0;
    for (int line = 0; line < 3; ++line) body = text.find('\n', body) + 1;
    std::ofstream out(to, std::ios::binary);
    out << text.substr(0, body);
    for (int i = 0; i < times; ++i) out << text.substr(body);
}

// A key pressed while the registry is read ends the program at once; the
// table keeps the jobs read so far with a consistent header, and the next
// start shows them.
TEST_F(E2E, KeyDuringTheImportEndsTheProgramCleanly) {
    write_long_registry(fs::path(dir_) / "wao.txt", 400);
    long count = 0;
    {
        TmuxSession s(dir_, "wao.txt");
        ASSERT_TRUE(s.wait_for("FEDERAL", 20)) << "the progress box shows the header line" << pane_dump(s);
        s.send_script("x");
        (void)s.wait_ended(10);
        ASSERT_FALSE(s.alive()) << "the key ends the program" << pane_dump(s);
        const std::string after = s.pane();
        EXPECT_EQ(after.find("MAIN MENU"), std::string::npos) << "ended during the import" << after;
        auto t = rt::Table::open((fs::path(dir_) / "PLAVIK.DBF").string());
        count = t->reccount();
        EXPECT_GT(count, 0);
        EXPECT_LT(count, 400 * 300);
        t->go(count);
        EXPECT_NE(rt::rtrim(t->get("TITLE").text()), "") << "the last record is complete enough to read";
    }
    TmuxSession again(dir_);
    ASSERT_TRUE(again.wait_for("Hit any key to continue...")) << pane_dump(again);
    again.send_script("{Enter}");
    ASSERT_TRUE(again.wait_for("MAIN MENU")) << pane_dump(again);
    std::smatch m;
    const std::string pane = again.pane();
    ASSERT_TRUE(std::regex_search(pane, m, std::regex("Job count:\\s*(\\S+)"))) << pane_dump(again);
    EXPECT_EQ(m[1].str(), count > 9999 ? "****" : std::to_string(count)) << pane_dump(again);
}

// Box characters, the light shade row and the inverse bar, as a terminal shows them.
TEST_F(E2E, MainMenuDrawsBoxesAndColours) {
    TmuxSession s(dir_);
    ASSERT_NO_FATAL_FAILURE(decline_first_import(s));
    EXPECT_NE(s.row(3).find("\u2554"), std::string::npos) << pane_dump(s);       // ╔
    EXPECT_NE(s.row(3).find("\u2563 MAIN MENU \u2560"), std::string::npos) << pane_dump(s);
    EXPECT_NE(s.row(15).find("\u255a"), std::string::npos) << pane_dump(s);      // ╚
    std::string shade;
    for (int i = 0; i < 80; ++i) shade += "\u2591";
    EXPECT_EQ(s.row(18), shade) << pane_dump(s);
    // The bar on the first prompt is black on white: an SGR with background
    // white (47) or reverse video (7) stands before it on its row.
    std::istringstream in(s.pane_escapes());
    std::string line;
    for (int i = 0; i <= 5 && std::getline(in, line); ++i) {}
    const size_t at = line.find("Create the jobs Database");
    ASSERT_NE(at, std::string::npos) << line;
    const std::string before = line.substr(0, at);
    EXPECT_TRUE(std::regex_search(before, std::regex("\x1b\\[[0-9;]*(47|7|107)[;m]"))) << before;
}

// The key tester shows each key's BIOS word and key code as the terminal delivers it.
TEST_F(E2E, KeyTesterShowsFunctionKeysAndAltLetters) {
    TmuxSession s(dir_);
    ASSERT_NO_FATAL_FAILURE(decline_first_import(s));
    s.send_script("{F9}");
    ASSERT_TRUE(s.wait_for("get a key?")) << pane_dump(s);
    struct Case { const char* key; const char* bios; const char* hex; const char* code; };
    const Case cases[] = {
        {"{F1}", "15104", "3B00", "28"},
        {"{F2}", "15360", "3C00", "-1"},
        {"{Alt-E}", "4608", "1200", "274"},
        {"{Alt-X}", "11520", "2D00", "301"},
        {"{Up}", "18432", "4800", "5"},
        {"{PgDn}", "20736", "5100", "3"},
        {"a", "7777", "1E61", "97"},
    };
    for (const Case& c : cases) {
        s.send_script(c.key);
        const std::regex cget(std::string("before inkey, cget\\(\\)=\\s*") + c.bios + " " + c.hex);
        const std::regex code(std::string("inkey\\(\\)=\\s*") + c.code + "\\s*\\n.*get a key\\?");
        const bool seen = s.wait_until(std::string("the codes of ") + c.key, [&](const TmuxSession& t) {
            const std::string p = t.pane();
            return std::regex_search(p, cget) && std::regex_search(p, code);
        }, 5);
        EXPECT_TRUE(seen) << c.key << pane_dump(s);
    }
    s.send_script("{Esc}");
    ASSERT_TRUE(s.wait_for("MAIN MENU")) << pane_dump(s);
}

}  // namespace
}  // namespace plavik::test
