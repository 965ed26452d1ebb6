// tools/board started by a test on a free local port, serving one call.
#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/peer_process.h"

namespace plavik::test {

class BoardProcess {
public:
    // Starts the board (telnet, or raw TCP) and waits until it listens:
    // "board: listening on 127.0.0.1:PORT (...)"; `extra` arguments follow
    // the board's own.
    bool start(bool raw, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> argv{std::string(PLAVIK_SOURCE_DIR) + "/tools/board", "--once", "--port", "0"};
        if (raw) argv.push_back("--raw");
        argv.insert(argv.end(), extra.begin(), extra.end());
        try {
            peer_ = std::make_unique<PeerProcess>(argv, false, "listening");
        } catch (const std::runtime_error&) {
            return false;
        }
        port = std::stoi(peer_->line().substr(peer_->line().rfind(':') + 1));
        return true;
    }
    int port = 0;

private:
    std::unique_ptr<PeerProcess> peer_;
};

}  // namespace plavik::test
