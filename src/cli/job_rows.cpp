// Cells from records, and the CSV and JSON writers.
#include "cli/job_rows.h"

#include <array>
#include <cstdint>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/core/text.h"
#include "platform/screen/cp437.h"

namespace plavik::cli {

namespace {

constexpr unsigned char SOFT_BREAK = 0x8D;   // followed by a blank or a LF: a word space

// UTF-8 for each byte from 128 on.
const std::array<std::string, 128>& high_bytes() {
    // Built once, on the first call, and shared by later ones. The index is the byte less 128, so
    // byte 130 is found at place 2.
    static const std::array<std::string, 128> table = [] {
        std::array<std::string, 128> t;
        for (int b = 128; b < 256; ++b) t[size_t(b - 128)] = rt::cp437_to_utf8(std::string(1, char(b)));
        return t;
    }();
    return table;
}

std::string iso_date(const rt::Date& d) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    return buf;
}

Cell number_cell(const rt::Table& t, int i, const rt::FieldDef& f) {
    Cell c;
    // A number field of blanks is tested on its raw text, before it is read as a number. The cell
    // stays Blank, so it is left empty in CSV and null in JSON, not a number.
    if (rt::trim(t.raw(i)).empty()) return c;
    c.kind = Cell::Kind::Number;
    c.number = t.get(i).number();
    c.whole = f.dec == 0;
    char buf[64];
    // The text keeps the field's decimals: 12.5 in a field with two decimals gives 12.50. CSV
    // writes this text, JSON the number itself.
    std::snprintf(buf, sizeof buf, "%.*f", f.dec, c.number);
    c.text = buf;
    return c;
}

}  // namespace

std::string text_to_utf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    for (const char ch : cp437) {
        // A plain char may be signed. Without the cast byte 130 could compare as -126, pass the
        // test below and go out unconverted.
        const auto b = static_cast<unsigned char>(ch);
        if (b < 128) out += ch;
        else out += high_bytes()[b - 128];
    }
    return out;
}

// Works in two steps: soft breaks are found while the text is still one byte a character, then the
// result is trimmed at its end and converted. After the conversion byte 0x8D would no longer stand
// for itself.
std::string memo_to_utf8(std::string_view cp437) {
    std::string one;
    one.reserve(cp437.size());
    for (size_t i = 0; i < cp437.size(); ++i) {
        // The test of i + 1 keeps a 0x8D in last place from reading past the end. Such a byte, or
        // one before another character, is kept as an ordinary character.
        const bool soft = static_cast<unsigned char>(cp437[i]) == SOFT_BREAK && i + 1 < cp437.size() &&
                          (cp437[i + 1] == ' ' || cp437[i + 1] == '\n');
        if (soft) {
            one += ' ';
            // Skips the blank or LF too, so the pair gives one space: "ab", 0x8D, LF, "cd" becomes
            // "ab cd".
            ++i;
        } else {
            one += cp437[i];
        }
    }
    return text_to_utf8(rt::rtrim(one));
}

// The cells stand in the order of t.fields(). The writers rely on it, for they match a cell to its
// column by position alone.
std::vector<Cell> record_cells(const rt::Table& t) {
    const std::vector<rt::FieldDef>& fields = t.fields();
    std::vector<Cell> cells;
    cells.reserve(fields.size());
    for (int i = 0; i < int(fields.size()); ++i) {
        const rt::FieldDef& f = fields[size_t(i)];
        Cell c;
        switch (f.type) {
        case 'N': c = number_cell(t, i, f); break;
        case 'L':
            c.kind = Cell::Kind::Logical;
            c.logical = t.get(i).logical();
            c.text = c.logical ? "true" : "false";
            break;
        case 'D':
            // For a blank date nothing is set, and the cell keeps its kind Blank.
            if (const rt::Date d = t.get(i).date(); !d.blank()) {
                c.kind = Cell::Kind::Date;
                c.text = iso_date(d);
            }
            break;
        case 'M':
            c.kind = Cell::Kind::Text;
            c.text = memo_to_utf8(t.get(i).text());
            break;
        default: {
            // Blanks and NULs pad a text to its width.
            const std::string v = t.get(i).text();
            c.kind = Cell::Kind::Text;
            // The length 2 is given because the NUL would otherwise end the literal. When the text
            // is all padding, find_last_not_of returns npos and npos + 1 wraps to 0, which gives
            // an empty text. The cell is still Text, so JSON shows "" and not null.
            c.text = text_to_utf8(std::string_view(v).substr(0, v.find_last_not_of(std::string_view(" \0", 2)) + 1));
            break;
        }
        }
        cells.push_back(std::move(c));
    }
    return cells;
}

std::string csv_field(std::string_view utf8) {
    if (utf8.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(utf8);
    std::string out = "\"";
    for (const char ch : utf8) {
        // A quote inside the field is doubled: say "hi" becomes "say ""hi""".
        if (ch == '"') out += '"';
        out += ch;
    }
    out += '"';
    return out;
}

namespace {

class CsvWriter : public RowWriter {
public:
    explicit CsvWriter(Out out) : out_(std::move(out)) {}
    void begin(const std::vector<rt::FieldDef>& fields) override {
        std::string line;
        for (const rt::FieldDef& f : fields) line += (line.empty() ? "" : ",") + csv_field(f.name);
        out_(line + "\r\n");
    }
    void row(const std::vector<Cell>& cells) override {
        // The line is a member so that its memory is used again from row to row.
        line_.clear();
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i > 0) line_ += ',';
            line_ += csv_field(cells[i].text);
        }
        line_ += "\r\n";
        out_(line_);
    }
    void end() override {}

private:
    Out out_;
    std::string line_;
};

// Writes the array piece by piece, so that no more than one record is held as JSON at a time. The
// brackets and commas are written by hand around each object. One writer makes one array, since
// first_ is not set back by begin().
class JsonWriter : public RowWriter {
public:
    explicit JsonWriter(Out out) : out_(std::move(out)) {}
    void begin(const std::vector<rt::FieldDef>& fields) override {
        names_.clear();
        for (const rt::FieldDef& f : fields) names_.push_back(f.name);
        out_("[");
    }
    void row(const std::vector<Cell>& cells) override {
        // The ordered kind keeps the keys as they are inserted, in field order; the plain json
        // type would sort them by name.
        nlohmann::ordered_json o = nlohmann::ordered_json::object();
        for (size_t i = 0; i < cells.size() && i < names_.size(); ++i) {
            const Cell& c = cells[i];
            nlohmann::ordered_json& v = o[names_[i]];
            switch (c.kind) {
            case Cell::Kind::Text:
            case Cell::Kind::Date: v = c.text; break;
            case Cell::Kind::Logical: v = c.logical; break;
            case Cell::Kind::Number:
                // As an integer the value is written as 5; a double would be written as 5.0.
                if (c.whole) v = static_cast<std::int64_t>(c.number);
                else v = c.number;
                break;
            case Cell::Kind::Blank: v = nullptr; break;
            }
        }
        // The separator goes before each object, because the writer can't know which record is the
        // last.
        out_(first_ ? "\n" : ",\n");
        first_ = false;
        // dump() throws on text that is not valid UTF-8, so cells must hold converted text.
        out_(o.dump());
    }
    // With no rows the output is "[]" and a line end.
    void end() override { out_(first_ ? "]\n" : "\n]\n"); }

private:
    Out out_;
    std::vector<std::string> names_;
    bool first_ = true;
};

}  // namespace

std::unique_ptr<RowWriter> make_row_writer(Format f, RowWriter::Out out) {
    // A format other than Json gets the CSV writer.
    if (f == Format::Json) return std::make_unique<JsonWriter>(std::move(out));
    return std::make_unique<CsvWriter>(std::move(out));
}

}  // namespace plavik::cli
