// XMODEM blocks: the checks (8-bit sum, CRC-16/XMODEM) and the layout of a
// block as it goes over the line: header, number, its complement, data,
// check (one byte of sum, or the CRC high byte first).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rt::serial {

// The bytes of the protocol: block headers, answers, the pad byte and the CRC request.
namespace xmodem_byte {
constexpr uint8_t SOH = 0x01, STX = 0x02, EOT = 0x04, ACK = 0x06, BS = 0x08, NAK = 0x15,
                  CAN = 0x18, SUB = 0x1A, C = 'C';
}

uint16_t crc16_xmodem(const uint8_t* p, size_t n, uint16_t crc = 0);
uint8_t checksum8(const uint8_t* p, size_t n);

// Data bytes a block of this header carries: 128 (SOH), 1024 (STX), 0 otherwise.
size_t block_data_size(uint8_t header);

enum class BlockCheck { Good, BadNumber, BadCheck };

// A received block after its header: `body` holds the number, its
// complement, the data (block_data_size bytes) and the check (1 byte with
// the sum, 2 with the CRC); body_size must be exactly that.
BlockCheck check_block(const uint8_t* body, size_t body_size, size_t data_size, bool crc);
inline size_t block_body_size(size_t data_size, bool crc) { return 2 + data_size + (crc ? 2 : 1); }

// A whole block ready to send: `n` data bytes (n <= data_size) padded with
// SUB to data_size.
std::vector<uint8_t> build_block(uint8_t number, const uint8_t* data, size_t n, size_t data_size,
                                 bool crc);

}  // namespace rt::serial
