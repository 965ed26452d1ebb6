// The dBASE III data file layout: header, field descriptors, and the text
// form of each field type inside a record.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
double decode_number(const char* p, int len);
bool decode_logical(char c);
// The block number of a memo field, 0 when blank; -1 when the field holds
// something that is not a block number.
long decode_block(const char* p, int len);

}  // namespace rt::dbf
