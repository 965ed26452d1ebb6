// The telnet decoder: data runs skip the library between commands, so the
// same stream cut anywhere must give the same data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/serial/telnet_link.h"

namespace plavik::test {
namespace {

using rt::serial::TelnetLink;

// The data of a stream received in reads that end at `cuts` (in order; a
// cut not past the one before is none), appended or
// (as the internet modem reads) decoded in place.
std::string decode_cut(const std::string& stream, std::vector<size_t> cuts, bool in_place = false) {
    TelnetLink link;
    std::string data, wire;
    link.start(wire);
    cuts.push_back(stream.size());
    size_t from = 0;
    for (const size_t to : cuts) {
        if (to <= from) continue;
        std::string read = stream.substr(from, to - from);
        from = to;
        if (!in_place) {
            link.receive(read.data(), read.size(), data, wire);
            continue;
        }
        std::string spill;
        read.resize(link.receive_in_place(read.data(), read.size(), spill, wire));
        data += read + spill;
    }
    return data;
}

std::string decode(const std::string& stream, size_t piece) {
    std::vector<size_t> cuts;
    for (size_t at = piece; at < stream.size(); at += piece) cuts.push_back(at);
    return decode_cut(stream, cuts);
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

// A subnegotiation longer than the library holds: the library gives up on
// it and passes the rest on as data, which is dropped up to its IAC SE.
// A read may end anywhere: next to its start, where the library gives up,
// inside the IAC SE (or a doubled IAC before it), or just after.
TEST(TelnetLink, AnOverlongSubnegotiationCutAnywhereIsNeverData) {
    const size_t body = 40000;   // the library holds 16 KB of one
    for (const std::string& end : {std::string("\xff\xf0"), std::string("\xff\xff\x01\xff\xf0")}) {
        const std::string head = std::string("\xff\xfb\x00" "before", 9) + "\xff\xfa\x18";
        const std::string stream = head + std::string(body, '\x01') + end + "after";
        std::vector<size_t> at;
        for (size_t k = 0; k < 16; ++k) at.push_back(head.size() - 4 + k);
        for (size_t k = 0; k < 24; ++k) at.push_back(head.size() + 16384 - 12 + k);
        for (size_t k = 1; k < 16; ++k) at.push_back(stream.size() - k);
        for (const size_t cut : at) {
            for (const bool in_place : {false, true}) {
                SCOPED_TRACE("end of " + std::to_string(end.size()) + " bytes, cut at " + std::to_string(cut) +
                             (in_place ? ", in place" : ""));
                EXPECT_EQ(decode_cut(stream, {cut}, in_place), "beforeafter");
                // And again 16 KB on, and inside the IAC SE.
                EXPECT_EQ(decode_cut(stream, {cut, cut + 16384, stream.size() - 6, stream.size() - 1}, in_place),
                          "beforeafter");
            }
        }
    }
}

}  // namespace
}  // namespace plavik::test
