// The ZMODEM calls' fixture: the terminal on a call to a board (tools/board
// over telnet or raw TCP on the internet modem, or a shell on the pty test
// modem) that runs an lrzsz command in its folder board/.
#pragma once
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "board_process.h"
#include "comm/modem_fixture.h"

namespace plavik::test {

enum class Road { Telnet, Raw, Pty };
inline const char* road_name(Road r) { return r == Road::Telnet ? "telnet" : r == Road::Raw ? "raw" : "pty"; }

class Zmodem : public ModemTest {
protected:
    void SetUp() override {
        ModemTest::SetUp();
        set("ANSI", true);
        std::filesystem::create_directories("board");
    }
    void TearDown() override {
        board_.reset();
        ModemTest::TearDown();
    }
    // Dials the board, which runs `command` in board/ (its standard input
    // and output on the line): at Z on its menu through the internet
    // modem, at once on the pty test modem.
    void call(Road road, const std::string& command, bool press_z = true) {
        board_ = std::make_unique<BoardProcess>();
        if (road == Road::Pty) {
            board_file("z", "cd board\n" + command + "\nexec cat\n");
            start_modem();
            set("DIALNO", "EXEC:sh board/z");
            return;
        }
        ASSERT_TRUE(board_->start(road == Road::Raw, {"--dir", dir() + "/board", "--z-command", command}));
        ::setenv("PLAVIK_COM1", "modem:internet", 1);
        set("DIALNO", "127.0.0.1:" + std::to_string(board_->port));
        if (press_z) press_when(14, 14, "Your choice:", chr('Z'));
    }
    // The status line of a transfer that ran to its end (nothing waits for
    // a key), then Alt-X.
    void leave_after_status(const std::string& status) { press_when(23, 0, status + " ", key("Alt-X")); }
    void board_file(const std::string& name, const std::string& bytes) {
        std::ofstream(dir() + "/board/" + name, std::ios::binary) << bytes;
    }
    // Names in the data directory that the test did not put there.
    std::vector<std::string> new_files(const std::vector<std::string>& known) const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir())) {
            const std::string n = e.path().filename().string();
            if (std::find(known.begin(), known.end(), n) == known.end()) out.push_back(n);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::string> before() const { return new_files({}); }

    std::unique_ptr<BoardProcess> board_;
};

inline std::string every_byte(size_t n) {
    std::string s(n, '\0');
    uint32_t x = 12345;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        s[i] = char(i < 256 ? i : x >> 24);
    }
    return s;
}

}  // namespace plavik::test
