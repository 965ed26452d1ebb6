// A board that asks where the cursor is every half millisecond, on a call
// through the internet modem: the replies go to the board, and every local
// screen the terminal opens keeps the keyboard to itself.
#include "comm/modem_fixture.h"
#include "platform/io/ansi.h"

namespace plavik::test {
namespace {

TEST_F(ModemTest, CursorRepliesNeverReachALocalScreen) {
    write_file("flood.sh", "printf 'READY\\r\\n'\nwhile :; do printf '\\033[6n\\033[6n'; sleep 0.0005; done\n");
    int port = 0;
    auto board = start_socat("SYSTEM:sh " + dir() + "/flood.sh", port);
    ::setenv("PLAVIK_COM1", "modem:internet", 1);
    set("DIALNO", "127.0.0.1:" + std::to_string(port));
    set("ANSI", true);
    // The name prompts: what is typed is what the field holds.
    struct Prompt {
        const char* key;
        const char* text;
    };
    const Prompt prompts[] = {
        {"{PgDn}", "Please enter name of file to create on your system"},
        {"{PgUp}", "Please enter name of file to send from your system"},
        {"{Alt-Z}", "Please enter name of file to send from your system"},
    };
    std::vector<std::string> fields;
    for (const Prompt& p : prompts) {
        press_when(2, 0, "READY", p.key);
        when(2, 0, p.text, [this] { keys().script("X.BIN"); });
        when(3, 0, "X.BIN", [&] {
            fields.push_back(rt::rtrim(at(3, 0, 64)));
            keys().script("{Esc}");
        });
    }
    // The help box waits for the user's key.
    bool box = false;
    press_when(2, 0, "READY", "{F1}");
    when(11, 6, "<F1>", [&] {
        box = true;
        keys().script("q");
    });
    // The settings screen waits for the user's keys.
    bool settings = false;
    press_when(2, 0, "READY", "{Alt-E}");
    when(23, 0, "Move cursor with", [&] {
        settings = true;
        keys().script("{Esc}{Alt-X}");
    });
    run_modem();
    EXPECT_TRUE(steps_done()) << dump();
    EXPECT_EQ(fields, std::vector<std::string>(3, "X.BIN"));
    EXPECT_TRUE(box);
    EXPECT_TRUE(settings);
    EXPECT_EQ(rt::rtrim(row(2)), "exit to DOS");
}

}  // namespace
}  // namespace plavik::test
