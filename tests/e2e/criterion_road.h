// Steps the criterion end-to-end tests share: a fresh directory holding the
// sample registry, the road from the main menu to the entry screen, and the
// count the apply reports.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>

#include "support/headless.h"
#include "tmux_session.h"

namespace plavik::test {

inline std::string dump(const TmuxSession& s) { return "\n" + s.pane(); }

inline std::string dir_with_sample(const std::string& tag) {
    namespace fs = std::filesystem;
    const std::string dir = make_temp_dir(tag);
    fs::copy_file(fs::path(PLAVIK_SOURCE_DIR) / "samples" / "wao.txt", fs::path(dir) / "wao.txt");
    return dir;
}

// From the start with the sample imported to the empty entry screen.
inline void to_entry_screen(TmuxSession& s) {
    ASSERT_TRUE(s.wait_for("View Database", 60)) << dump(s);
    s.send_script("s");
    ASSERT_TRUE(s.wait_for("SUBSET MENU")) << dump(s);
    s.send_script("c");
    ASSERT_TRUE(s.wait_for("Quit to Subset Menu")) << dump(s);
}

// From the main menu: the criterion "the lowest grade is greater than 9"
// entered and applied; ends on the count it reports ("N jobs match the
// selected criterion"), before its key. `before` runs just before the key
// that applies it.
// The entry screen, and on it the condition "GRADE1 greater than 9"
// entered (not yet applied).
inline void enter_grade_above_9(TmuxSession& s) {
    ASSERT_NO_FATAL_FAILURE(to_entry_screen(s));
    s.send_script("l{Enter}9{Enter}");
    ASSERT_TRUE(s.wait_for("greater than 9.")) << dump(s);
}

inline void apply_grade_above_9(TmuxSession& s, const std::function<void()>& before = {}) {
    ASSERT_NO_FATAL_FAILURE(enter_grade_above_9(s));
    if (before) before();
    s.send_script("q");
    ASSERT_TRUE(s.wait_for("jobs match the selected criterion.", 20)) << dump(s);
}

// The number in "N jobs match the selected criterion" on the screen; -1 without one.
inline long jobs_matching(const TmuxSession& s) {
    std::smatch m;
    const std::string pane = s.pane();
    if (!std::regex_search(pane, m, std::regex("(\\d+) jobs match the selected criterion"))) return -1;
    return std::stol(m[1]);
}

}  // namespace plavik::test
