// A board on the pty test modem that prints the modem's own words while the
// call is up: on a line without a carrier signal, words inside the board's
// data do not end the call; the modem's, when the call really ends, do.
#include "comm/modem_fixture.h"

namespace plavik::test {
namespace {

TEST_F(ModemTest, ABoardSayingNoCarrierStaysOnLine) {
    start_modem();
    write_file("words.sh", "printf 'Menu\\r\\nNO CARRIER\\r\\nstill here\\r\\n'; exec cat\n");
    set("DIALNO", "EXEC:sh words.sh");
    when(-1, 0, "still here", [this] { keys().script("typed"); });
    press_when(-1, 0, "typed", "{Alt-X}");
    run_modem();
    EXPECT_TRUE(steps_done()) << dump();
    EXPECT_FALSE(said("Carrier Dropped"));
    EXPECT_EQ(rt::rtrim(row(2)), "exit to DOS");
}

TEST_F(ModemTest, TheModemsNoCarrierAtTheEndOfTheCallStillEndsIt) {
    start_modem();
    // The board says goodbye and hangs up: the modem's own "NO CARRIER" follows.
    set("DIALNO", "EXEC:printf 'Goodbye\\r\\n'; sleep 0.3");
    press_when(23, 0, "Carrier Dropped.  Hit any key to continue...", " ");
    run_modem();
    EXPECT_TRUE(steps_done()) << dump();
    EXPECT_EQ(rt::serial::port_of(0), nullptr);
}

}  // namespace
}  // namespace plavik::test
