// Alt-H on a call to the pty test modem: the message is on the screen
// before the hang-up's guard times and waits, the keyboard is looked at
// while they last, and a carrier that never drops closes the port.
#include "comm/modem_fixture.h"

namespace plavik::test {
namespace {

using namespace rt::serial;

class Hangup : public ModemTest {
protected:
    void SetUp() override {
        ModemTest::SetUp();
        start_modem();
        press_when(0, -1, "CONNECT", "{Alt-H}");
        // Each look the program takes while it hangs up.
        hook_ = rt::add_idle_hook([this] {
            if (!shows(23, 0, "Hanging up phone...")) return;
            ++looks_;
            if (!painted_ && keys().presented_row(23).rfind("Hanging up phone...", 0) == 0) {
                painted_ = true;
                carrier_when_painted_ = STATUSCD(0);
            }
        });
    }
    void TearDown() override {
        rt::remove_idle_hook(hook_);
        ModemTest::TearDown();
    }
    int hook_ = 0, looks_ = 0;
    bool painted_ = false, carrier_when_painted_ = false;
};

TEST_F(Hangup, TheMessageIsPaintedFirstAndTheKeyboardWatchedMeanwhile) {
    press_when(23, 0, "Carrier Dropped.  Hit any key to continue...", " ");
    run_modem();
    EXPECT_TRUE(steps_done()) << dump();
    EXPECT_TRUE(painted_);
    EXPECT_TRUE(carrier_when_painted_) << "painted before the call was down";
    EXPECT_GT(looks_, 10);
}

TEST_F(Hangup, ACarrierThatNeverDropsClosesThePortAndSaysSo) {
    set("DIALNO", "STUCK");
    press_when(23, 0, "Carrier did not drop.  Hit any key to continue...", " ");
    run_modem();
    EXPECT_TRUE(steps_done()) << dump();
    EXPECT_TRUE(painted_ && carrier_when_painted_);
    EXPECT_GT(looks_, 10) << "the keyboard is looked at while the hang-up waits";
    EXPECT_FALSE(said("Carrier Dropped"));
    EXPECT_EQ(port_of(0), nullptr) << "the port is closed";
    EXPECT_EQ(rt::runtime().areas.selected(), JOBS_AREA);
}

}  // namespace
}  // namespace plavik::test
