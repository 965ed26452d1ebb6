// Jobs as rows for other tools: each field of a record as a cell, and the
// cells written as CSV (RFC 4180) or as a JSON array of objects, in UTF-8.
//
// Texts are converted from code page 437 and lose their trailing blanks;
// numbers are written as numbers, dates as ISO 8601 (2026-12-18), logical
// fields as true or false; a blank number or date is empty in CSV and null
// in JSON. A memo is one text: its soft line breaks read as a space, as
// the program shows them.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "platform/table/table.h"

namespace plavik::cli {

struct Cell {
    enum class Kind { Text, Number, Logical, Date, Blank };
    Kind kind = Kind::Blank;
    std::string text;     // Text and Date: UTF-8; Number: its digits
    double number = 0;
    bool logical = false;
    bool whole = true;    // a number without decimals
};

// Code page 437 text in UTF-8; the bytes below 128 stay as they are.
std::string text_to_utf8(std::string_view cp437);
// A memo's text as one text in UTF-8.
std::string memo_to_utf8(std::string_view cp437);
// The cells of the current record, one a field in the table's order.
std::vector<Cell> record_cells(const rt::Table& t);

// Writes rows through `out`: the opening (the CSV header row), a row a
// record, the closing.
class RowWriter {
public:
    using Out = std::function<void(std::string_view)>;
    virtual ~RowWriter() = default;
    virtual void begin(const std::vector<rt::FieldDef>& fields) = 0;
    virtual void row(const std::vector<Cell>& cells) = 0;
    virtual void end() = 0;
};
std::unique_ptr<RowWriter> make_row_writer(Format f, RowWriter::Out out);

// One CSV field, quoted when it holds a comma, a double quote or a line end.
std::string csv_field(std::string_view utf8);

}  // namespace plavik::cli
