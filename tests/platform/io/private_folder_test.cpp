// A private folder: made in the directory, held while it lives, gone with
// its contents after; the leftovers of killed runs swept, a live one kept.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/io/private_folder.h"
#include "support/temp_dir.h"

namespace plavik::test {
namespace {

namespace fs = std::filesystem;

TEST(PrivateFolder, HeldWhileItLivesAndLeftoversSwept) {
    const std::string dir = make_temp_dir("private");
    fs::create_directory(dir + "/.work-abc123");
    std::ofstream(dir + "/.work-abc123/half.bin") << "half a file";
    fs::create_directory(dir + "/.work-keep");   // not a name of ours: another length
    std::string first_path;
    {
        const rt::PrivateFolder first(dir, ".work-");
        first_path = first.path();
        ASSERT_FALSE(first_path.empty());
        EXPECT_EQ(fs::path(first_path).parent_path(), fs::path(dir));
        EXPECT_FALSE(fs::exists(dir + "/.work-abc123")) << "the leftover went";
        EXPECT_TRUE(fs::exists(dir + "/.work-keep"));
        struct stat st{};
        ASSERT_EQ(::stat(first_path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        std::ofstream(first_path + "/mine.bin") << "in progress";
        {
            const rt::PrivateFolder second(dir, ".work-");
            EXPECT_NE(second.path(), first_path);
            EXPECT_TRUE(fs::exists(first_path + "/mine.bin")) << "a held folder is not a leftover";
        }
    }
    EXPECT_FALSE(fs::exists(first_path)) << "gone with what it held";
    const rt::PrivateFolder nowhere(dir + "/no/such/dir", ".work-");
    EXPECT_EQ(nowhere.path(), "");
    remove_tree(dir);
}

}  // namespace
}  // namespace plavik::test
