// "modem:internet": a Hayes modem built into the kit. It answers AT commands
// itself (the command line, the S-registers, the result words in word or
// digit form and the escape "+++" between guard times); ATDT host[:port]
// places a call on the internet line (port 23 by default) and the call is
// the connection.
#pragma once
#include <array>
#include <cstddef>
#include <string>

#include "platform/serial/internet_line.h"
#include "platform/serial/line.h"

namespace rt::serial {

class HayesModem : public Line {
public:
    // Result codes: word and digit forms.
    enum Result { RES_OK = 0, RES_CONNECT = 1, RES_NO_CARRIER = 3, RES_ERROR = 4, RES_NO_DIALTONE = 6,
                  RES_BUSY = 7, RES_NO_ANSWER = 8 };

    HayesModem() { reset(); }
    ~HayesModem() override { close(); }

    int open() override;
    void close() override { drop_call(); }
    int configure(long speed, int parity, int stop, int data) override;
    void set_dtr(bool on) override;
    void set_rts(bool) override {}
    void set_flow(bool, bool) override {}
    bool carrier() override { return state_ == State::Online || state_ == State::OnlineCommand; }
    void set_binary(bool on) override { call_.set_binary(on); }

    long receive(char* buf, size_t room) override;
    long send(const char* p, size_t n) override;
    bool drained() override { return call_.unsent() == 0 && plus_ == 0; }
    void discard_output() override { call_.discard_output(); }
    void discard_input() override;
    void set_break(bool on) override;
    void tick() override;
    int wait_fd() override;
    bool wants_output() override { return call_.wants_output(); }

private:
    enum class State { Command, Dialling, Online, OnlineCommand };

    void reset();
    void result(Result r);
    void call_failed(Result r);
    void release_held(bool at_once);
    void say(const std::string& text) { out_ += text; }
    void command_byte(char c);
    void execute(const std::string& line);
    bool dial(const std::string& rest);
    void connected();
    void drop_call();
    void online_bytes(const char* p, size_t n);
    void flush_wire();
    double guard() const { return sreg_[12] / 50.0; }
    size_t out_waiting() const { return out_.size() - out_pos_; }

    State state_ = State::Command;
    long speed_ = 2400;
    // Command state.
    bool echo_ = true, verbose_ = true, quiet_ = false;
    std::array<int, 256> sreg_{};
    std::string cmd_, last_cmd_;
    std::array<std::string, 4> stored_;    // addresses stored with &Z0..&Z3
    bool cmd_overflow_ = false;
    char prev_ = 0;
    // For the program.
    std::string out_;
    size_t out_pos_ = 0;
    std::string spill_;            // data of one read past the caller's room
    std::string held_;             // the word of a failed call, not yet due
    double held_until_ = 0;
    // The call.
    InternetLine call_;
    double dialled_at_ = 0;
    // The escape: guard silence, three escape characters, guard silence.
    double last_data_ = 0;
    int plus_ = 0;
    double plus_time_ = 0;
};

}  // namespace rt::serial
