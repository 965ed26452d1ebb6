// The dBASE III data file layout: header, field descriptors, and the text
// form of each field type inside a record.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/date.h"
#include "platform/table/table.h"

namespace rt::dbf {

constexpr int HEADER_SIZE = 32;
constexpr int DESCRIPTOR_SIZE = 32;
constexpr uint8_t VERSION_PLAIN = 0x03;
constexpr uint8_t VERSION_MEMO = 0x83;
constexpr char END_OF_HEADER = 0x0D;
constexpr char END_OF_FILE = 0x1A;

// What the header says about the file.
struct Layout {
    uint8_t version = VERSION_PLAIN;
    long count = 0;
    // The count the header states, when it ran past the whole records the
    // file holds (count is then those records); -1 when it did not.
    long stated_count = -1;
    int header_len = 0;
    int record_len = 0;
    std::vector<FieldDef> fields;
    std::vector<int> offsets;   // of each field inside a record (byte 0 is the deletion flag)
    bool has_memo() const;
};

// Checks a field list for creation; throws TableError naming the fault.
void check_fields(const std::vector<FieldDef>& fields);
// The layout of a new, empty table of these fields.
Layout make_layout(const std::vector<FieldDef>& fields);
// The header bytes (with descriptors and terminator) for a layout, stamped
// with today's date.
std::string encode_header(const Layout& l);
// The 8 header bytes from offset 0: version, last-update date, record count.
void encode_counts(const Layout& l, char out[8]);
// Decodes and checks a header against the file's size; throws TableError
// (with `file` in the message) for every inconsistency but a record count
// beyond the end of the file, which it takes down to the whole records there.
Layout decode_header(const std::string& file, const std::string& bytes, uint64_t file_size);
// How many header bytes decode_header needs at most for this file.
int header_bytes_needed(const char first32[HEADER_SIZE]);

// Field contents. `out` has the field's width.
void encode_text(std::string_view s, char* out, int len);
void encode_number(double v, char* out, int len, int dec);
// A whole number without decimals (counts, grades, memo block numbers: most
// numbers stored), as encode_number writes it: its digits right-aligned
// after blanks, asterisks when they do not fit (len at least 1). Into a
// field known to be blank, pad false leaves the blanks before the digits
// as they are.
inline void encode_whole(uint32_t v, char* out, int len, bool pad = true) {
    // Two digits at a time, from the right.
    static constexpr char PAIRS[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char* p = out + len;
    while (v >= 100 && p - out >= 2) {
        const uint32_t r = v % 100;
        v /= 100;
        p -= 2;
        p[0] = PAIRS[2 * r];
        p[1] = PAIRS[2 * r + 1];
    }
    if (v >= 10 && p - out >= 2) {
        p -= 2;
        p[0] = PAIRS[2 * v];
        p[1] = PAIRS[2 * v + 1];
        v = 0;
    } else if (v < 10 && p > out) {
        *--p = char('0' + v);
        v = 0;
    }
    if (v > 0) {
        std::memset(out, '*', size_t(len));   // wider than the field
        return;
    }
    if (pad && p > out) std::memset(out, ' ', size_t(p - out));
}
// encode_number(v, out, len, 0) when v is a whole number from 0 to
// 999,999,999, without the general steps; false (nothing written) for any
// other value.
inline bool encode_if_whole(double v, char* out, int len, bool pad = true) {
    if (!(v >= 0 && v < 1e9)) return false;
    const uint32_t m = static_cast<uint32_t>(v);
    if (static_cast<double>(m) != v) return false;
    encode_whole(m, out, len, pad);
    return true;
}
// A date as a D field holds it (Date::dtos()), for a run of dates that
// mostly fall in a few months (the dates of one field, record after
// record: a registry's opening dates lie in the weeks before its issue,
// its closing dates in the months after): the months of the last few
// dates written are kept, and a date inside one of them has only its day
// worked out.
class DateEncoder {
public:
    void encode(const Date& d, char out[8]);

private:
    struct Month {
        uint32_t first = 0;    // the day number of its first day
        uint32_t length = 0;   // its days; 0 while none is kept here
        char text[6] = {};     // its "YYYYMM"
    };
    static constexpr unsigned KEPT = 4;
    Month months_[KEPT];
    unsigned next_ = 0;   // the one a new month replaces
};
double decode_number(const char* p, int len);
bool decode_logical(char c);
// The block number of a memo field, 0 when blank; -1 when the field holds
// something that is not a block number.
long decode_block(const char* p, int len);

}  // namespace rt::dbf
