// The telnet decoder: data runs skip the library between commands, so the
// same stream cut anywhere must give the same data.
#include <gtest/gtest.h>

#include "platform/serial/telnet_link.h"

namespace plavik::test {
namespace {

using rt::serial::TelnetLink;

// Feeds one byte stream to a fresh decoder in slices of a chosen size and compares what the
// slicings give. The decoding in one piece is checked against the bytes written in the case, then
// serves as the reference for slices of 1, 2, 3 and 5 bytes. A slice may end inside a command, so
// the link has to carry its state from one receive call to the next.
std::string decode(const std::string& stream, size_t piece) {
    TelnetLink link;
    std::string data, wire;
    link.start(wire);
    for (size_t at = 0; at < stream.size(); at += piece)
        link.receive(stream.data() + at, std::min(piece, stream.size() - at), data, wire);
    return data;
}

TEST(TelnetLink, StreamCutAnywhereDecodesAlike) {
    const std::string iac = "\xff";
    struct Case { const char* what; std::string stream, data; };
    const Case cases[] = {
        {"doubled IAC and options", "ab" + iac + iac + "c" + iac + "\xfb\x01" "d" + iac + "\xfd\x03" "e",
         std::string("ab\xff" "cde")},
        {"sub-negotiation with a doubled IAC inside",
         "x" + iac + "\xfa\x18\x01" + iac + iac + "z" + iac + "\xf0y", "xy"},
        {"commands without options", "1" + iac + "\xf1" "2" + iac + "\xf9" "3", "123"},
        {"a lone CR as CR NUL outside binary mode", std::string("a\r\0b\r\nc", 7), "a\rb\r\nc"},
        {"a malformed sub-negotiation", "p" + iac + "\xfa\x18q" + iac + "r" + iac + "\xf0s" + "tail", ""},
    };
    for (const Case& c : cases) {
        const std::string whole = decode(c.stream, c.stream.size());
        // The malformed case leaves its data empty, which skips this check; its slicings must
        // still agree with one another.
        if (!c.data.empty()) {
            EXPECT_EQ(whole, c.data) << c.what;
        }
        for (size_t piece : {1, 2, 3, 5})
            EXPECT_EQ(decode(c.stream, piece), whole) << c.what << ", pieces of " << piece;
    }
}

}  // namespace
}  // namespace plavik::test
