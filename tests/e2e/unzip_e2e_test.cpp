// The real binary in tmux: the second half of the road from the board. A
// downloaded WAO.ZIP is unpacked by "Unzip the downloaded file" (the new
// settings' "unzip -o" and the archive's name typed after it), and the
// unpacked registry fills the jobs table through "Create the jobs Database".
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/headless.h"
#include "tmux_session.h"

namespace plavik::test {
namespace {

namespace fs = std::filesystem;


TEST(E2EUnzip, TheDownloadedArchiveIsUnpackedAndImported) {
    ASSERT_TRUE(tmux_available()) << "tmux is missing: tools/deps.sh installs it";
    const std::string dir = make_temp_dir("e2e-unzip");
    const std::string sample = (fs::path(PLAVIK_SOURCE_DIR) / "samples" / "wao.txt").string();
    ASSERT_EQ(std::system(("cd '" + dir + "' && cp '" + sample + "' wao.txt && zip -q WAO.ZIP wao.txt && rm wao.txt").c_str()), 0);
    {
        TmuxSession s(dir);
        ASSERT_TRUE(s.wait_for("Would you like to create the jobs database (Y/N)?")) << pane_dump(s);
        s.send_script("n{Enter}");
        ASSERT_TRUE(s.wait_for("MAIN MENU")) << pane_dump(s);
        s.send_script("u");
        ASSERT_TRUE(s.wait_for("Please enter unzip command")) << pane_dump(s);
        EXPECT_EQ(s.row(5).rfind("unzip -o", 0), 0u) << pane_dump(s);
        s.send_script("{Right*9}WAO.ZIP{Enter}");
        ASSERT_TRUE(s.wait_for("Hit any key to continue...")) << pane_dump(s);
        EXPECT_NE(s.pane().find(": wao.txt"), std::string::npos) << pane_dump(s);
        EXPECT_TRUE(fs::exists(fs::path(dir) / "wao.txt"));
        s.send_script("{Enter}");
        ASSERT_TRUE(s.wait_for("MAIN MENU")) << pane_dump(s);
        s.send_script("c");
        ASSERT_NO_FATAL_FAILURE(import_offered_file(s));
        quit_program(s);
    }
    remove_tree(dir);
}

}  // namespace
}  // namespace plavik::test
