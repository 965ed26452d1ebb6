/*
 * Builds outgoing blocks and verifies incoming ones with the same two check routines, keeping no
 * state between calls. A built block includes its header byte, so its data starts at offset 3; a
 * body to be checked comes without it, so its data starts at offset 2.
 */
#include "platform/serial/xmodem_block.h"

#include <array>

namespace rt::serial {

namespace {

constexpr std::array<uint16_t, 256> make_crc_table() {
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t c = uint16_t(i << 8);
        // Index 1 starts as 0x0100, reaches 0x8000 after seven shifts, and the eighth shifts that
        // bit out and leaves 0x1021.
        for (int b = 0; b < 8; ++b) c = (c & 0x8000) ? uint16_t((c << 1) ^ 0x1021) : uint16_t(c << 1);
        t[i] = c;
    }
    return t;
}

constexpr std::array<uint16_t, 256> CRC_TABLE = make_crc_table();

}  // namespace

// Passing an earlier result as crc continues the CRC over data that comes in pieces.
uint16_t crc16_xmodem(const uint8_t* p, size_t n, uint16_t crc) {
    for (size_t i = 0; i < n; ++i) crc = uint16_t((crc << 8) ^ CRC_TABLE[((crc >> 8) ^ p[i]) & 0xFF]);
    return crc;
}

uint8_t checksum8(const uint8_t* p, size_t n) {
    unsigned s = 0;
    for (size_t i = 0; i < n; ++i) s += p[i];
    return uint8_t(s);
}

size_t block_data_size(uint8_t header) {
    return header == xmodem_byte::SOH ? 128 : header == xmodem_byte::STX ? 1024 : 0;
}

BlockCheck check_block(const uint8_t* body, size_t body_size, size_t data_size, bool crc) {
    if (data_size == 0 || body_size != block_body_size(data_size, crc)) return BlockCheck::BadCheck;
    // A number and its complement differ in every bit, as 0x01 and 0xFE do, so their XOR is 0xFF.
    if (uint8_t(body[0] ^ body[1]) != 0xFF) return BlockCheck::BadNumber;
    const uint8_t* data = body + 2;
    if (crc) {
        const uint16_t want = uint16_t(body[2 + data_size] << 8 | body[3 + data_size]);
        return crc16_xmodem(data, data_size) == want ? BlockCheck::Good : BlockCheck::BadCheck;
    }
    return checksum8(data, data_size) == body[2 + data_size] ? BlockCheck::Good : BlockCheck::BadCheck;
}

std::vector<uint8_t> build_block(uint8_t number, const uint8_t* data, size_t n, size_t data_size,
                                 bool crc) {
    std::vector<uint8_t> b;
    b.reserve(3 + data_size + 2);
    b.push_back(data_size == 1024 ? xmodem_byte::STX : xmodem_byte::SOH);
    b.push_back(number);
    b.push_back(uint8_t(~number));
    b.insert(b.end(), data, data + n);
    // n must not exceed data_size: resize would cut the surplus instead of padding.
    b.resize(3 + data_size, xmodem_byte::SUB);
    if (crc) {
        const uint16_t c = crc16_xmodem(b.data() + 3, data_size);
        b.push_back(uint8_t(c >> 8));
        b.push_back(uint8_t(c));
    } else {
        b.push_back(checksum8(b.data() + 3, data_size));
    }
    return b;
}

}  // namespace rt::serial
