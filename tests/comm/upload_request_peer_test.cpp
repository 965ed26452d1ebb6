// PgUp after lrzsz's rx was started on the board (through the pty test
// modem): rx asked for the file before the key, and the terminal drew its
// "C"; the upload starts on that request (without it, on rx's next request
// some ten seconds later).
#include "comm/modem_fixture.h"

namespace plavik::test {
namespace {

TEST_F(ModemTest, AnUploadStartsOnTheRequestTheTerminalAlreadyDrew) {
    std::string data(384, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 11 + 5);
    write_file("UP.BIN", data);
    start_modem();
    write_file("rx.sh", "exec rx -q -c BOARD.BIN 2>/dev/null\n");
    set("DIALNO", "EXEC:sh rx.sh");
    // On the terminal's screen: rx's "C" below the CONNECT line.
    when(0, -1, "CONNECT", [] {});
    press_when(2, 0, "C", "{PgUp}");
    answer_prompt("Please enter name of file to send", "up.bin");
    leave_after("File sent ok");
    run_modem();
    EXPECT_TRUE(steps_done()) << dump();
    EXPECT_FALSE(said("Timeout"));
    EXPECT_TRUE(read_file("BOARD.BIN") == data) << "the file came whole";
}

}  // namespace
}  // namespace plavik::test
