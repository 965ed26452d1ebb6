// Key scripts sent through tmux arrive as the keys they name: each named key
// of a script, in the real binary's key tester, shows the BIOS word and key
// code that the key table gives for that name.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "platform/term/keys.h"
#include "support/headless.h"
#include "tmux_session.h"

namespace plavik::test {
namespace {

std::string hex4(int v) {
    static const char* digits = "0123456789ABCDEF";
    std::string s(4, '0');
    for (int i = 0; i < 4; ++i) s[size_t(i)] = digits[(v >> (12 - 4 * i)) & 0xF];
    return s;
}

TEST(KeyScriptE2E, NamedKeysArriveAsTheKeyTableNamesThem) {
    ASSERT_TRUE(tmux_available()) << "tmux is missing: tools/deps.sh installs it";
    const std::string dir = make_temp_dir("e2e-keyscript");
    {
        TmuxSession s(dir);
        ASSERT_NO_FATAL_FAILURE(decline_first_import(s));
        s.send_script("{F9}");
        ASSERT_TRUE(s.wait_for("get a key?")) << pane_dump(s);
        for (const char* name : {"Enter", "Tab", "Bksp", "Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn",
                                 "Ins", "Del", "F1", "F5", "F10", "Alt-X", "Alt-E", "Ctrl-Y", "Shift-Tab"}) {
            const rt::KeyEvent k = rt::key_named(name == std::string("Bksp") ? "Backspace" : name);
            const int word = static_cast<uint16_t>(k.bios);
            const std::regex cget("before inkey, cget\\(\\)=\\s*" + std::to_string(int(k.bios)) + " " + hex4(word) +
                                  "\\s*inkey\\(\\)=\\s*" + std::to_string(k.code) + "\\s*get a key\\? *$");
            s.send_script(std::string("{") + name + "}");
            EXPECT_TRUE(s.wait_until(std::string("the tester to show ") + name, [&cget](const TmuxSession& t) {
                std::string flat;
                for (char c : t.pane()) flat += c == '\n' ? ' ' : c;
                while (!flat.empty() && flat.back() == ' ') flat.pop_back();
                return std::regex_search(flat, cget);
            }));
        }
        s.send_script("{Esc}");
        ASSERT_TRUE(s.wait_for("MAIN MENU")) << pane_dump(s);
        quit_program(s);
    }
    remove_tree(dir);
}

}  // namespace
}  // namespace plavik::test
