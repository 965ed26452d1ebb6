// Alt-E during a call to the pty test modem, whose board runs lrzsz's sx:
// the settings change, and the download still runs on the port the call
// opened.
#include "base/message_line.h"
#include "comm/modem_fixture.h"
#include "data/settings_table.h"

namespace plavik::test {
namespace {

TEST_F(ModemTest, AnotherPortChosenMidCallLeavesTheTransfersOnTheCallsPort) {
    std::string data(1024, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7 + 3);
    write_file("SENT.BIN", data);
    start_modem();
    set("DIALNO", "EXEC:sx -q SENT.BIN");
    when(0, -1, "CONNECT", [this] { keys().script("{Alt-E}"); });
    when(23, 0, "Move cursor with", [this] {
        // PORT: COM2, then leave the settings.
        keys().script("{Enter}{Right}{Enter}{Esc}{PgDn}");
    });
    answer_prompt("Please enter name of file to create", "got.bin");
    leave_after("File sent ok");
    run_modem();
    EXPECT_TRUE(steps_done()) << dump();
    EXPECT_FALSE(said("Transmission Error"));
    EXPECT_TRUE(read_file("GOT.BIN") == data) << "the file came whole";
    EXPECT_EQ(setting_number("PORT"), 1) << "the change was kept for the next call";
    EXPECT_EQ(rt::serial::port_of(0), nullptr) << "the call's port is closed";
    EXPECT_EQ(rt::serial::port_of(1), nullptr);
}

}  // namespace
}  // namespace plavik::test
