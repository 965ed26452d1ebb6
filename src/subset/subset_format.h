// Subset files: a criterion kept on disk as NAME.SUB, byte for byte in the
// program's own layout (16-bit little-endian integers, CP437 texts without
// terminators), the text dump written beside every save, and the rule for
// the names a user may save under.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "subset/criterion.h"

namespace plavik {

struct SubFile {
    std::string filt;             // the expression as it stood when saved; never used on load
    std::vector<CritItem> items;
    bool operator==(const SubFile&) const = default;
};

// The whole file.
std::string encode_subfile(const SubFile& f);

// What a read found: the criterion, or why the bytes are not a subset file
// (a few words for the message line).
struct SubRead {
    std::optional<SubFile> file;
    std::string error;
};
// Reads the bytes, never past their end. Refused: a file that ends before its
// counts say, more than 50 items, a kind code the entry screen never stores,
// an operator or connector code outside its table, a value whose type does
// not fit its kind, a date that cannot be read.
SubRead decode_subfile(const std::string& bytes);

// The type letter a value is stored under: C, N, D or L.
char subfile_tag(const rt::Value& v);
// A date as the 8 bytes of a "D" value: mm/dd/yy for the years 1900-1999
// (relative dates included), yyyymmdd for any other year, "  /  /  " blank.
std::string subfile_date(const rt::Date& d);
// Back: the blank date for "  /  /  "; nullopt for bytes that are no date.
std::optional<rt::Date> read_subfile_date(const std::string& eight);

// The lines of the text dump PLAVIK.TXT, in order; each is written after a
// CR LF.
std::vector<std::string> subfile_dump(const SubFile& f);

// A typed subset name (the 8-character field, trailing blanks and all): the
// message that refuses it, or "" when NAME.SUB may be written.
std::string subset_name_error(const std::string& typed);

}  // namespace plavik
