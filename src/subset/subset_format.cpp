// Subset files: reading and writing their bytes, the text dump, and the
// names they may be saved under.
#include "subset/subset_format.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include "platform/core/text.h"
#include "platform/ui/picture.h"

namespace plavik {

namespace {

// The refusal text "over 50 items" in decode_subfile repeats this number, so the two change
// together.
constexpr int MAX_ITEMS = 50;
constexpr const char* BLANK_DATE = "  /  /  ";

// Appends the low 16 bits of v, low byte first: -2 goes out as FE FF. Numeric values arrive
// already held to the 16-bit range by as_int16.
void put16(std::string& out, long v) {
    const auto u = static_cast<uint16_t>(static_cast<int16_t>(v));
    out += char(u & 0xff);
    out += char(u >> 8);
}

// The whole-number value of a numeric item, as the 16 bits the file holds.
long as_int16(double n) {
    // Infinity and NaN have no whole number, and converting them to long would be undefined, so
    // they are stored as 0.
    if (!std::isfinite(n)) return 0;
    // Halves round away from zero, so 2.5 becomes 3 and -2.5 becomes -3. The limits are tested
    // after rounding: 40000 is held at 32767.
    const double r = std::round(n);
    if (r < -32768) return -32768;
    if (r > 32767) return 32767;
    return long(r);
}

// Reads forward through the bytes; every read is checked against the end.
class Reader {
public:
    explicit Reader(const std::string& b) : b_(b) {}
    bool i16(int& v) {
        if (b_.size() - pos_ < 2) return false;
        const auto lo = static_cast<uint8_t>(b_[pos_]), hi = static_cast<uint8_t>(b_[pos_ + 1]);
        // The cast to int16_t brings the sign back: FF FF reads as -1, not 65535.
        v = static_cast<int16_t>(uint16_t(lo | (hi << 8)));
        pos_ += 2;
        return true;
    }
    bool bytes(size_t n, std::string& out) {
        // Compares n with what is left rather than adding it to pos_, so a large n cannot
        // overflow. On failure neither out nor the position changes.
        if (b_.size() - pos_ < n) return false;
        out = b_.substr(pos_, n);
        pos_ += n;
        return true;
    }

private:
    // A reference, not a copy: the string must outlive the Reader.
    const std::string& b_;
    // Never goes beyond b_.size(), which keeps the unsigned subtractions above from wrapping.
    size_t pos_ = 0;
};

// The operator choices each kind offers (0: none is chosen, the kind has no operator).
int operator_count(int kind) {
    switch (kind) {
        case 3: case 4: case 5: case 6: case 7: return 3;
        case 1: case 2: case 8: case 9: case 10: case 11: case 12: case 13: case 14: return 2;
        default: return 0;
    }
}

// The type tag each kind's value is stored under.
char tag_of_kind(int kind) {
    switch (kind) {
        case 1: case 2: case 8: case 9: case 10: case 11: case 12: case 13: case 14: return 'C';
        case 6: case 7: return 'D';
        default: return 'N';   // L, H, J, the parentheses and the empty slot
    }
}

bool valid_kind(int kind) { return kind >= 0 && kind <= 17 && kind != 15; }

std::string number_text(double n) { return rt::str(n); }

std::string value_text(const rt::Value& v) {
    switch (v.type()) {
        case rt::Value::Type::C: return v.text();
        case rt::Value::Type::N: return number_text(v.number());
        case rt::Value::Type::L: return v.logical() ? ".T." : ".F.";
        case rt::Value::Type::D: {
            const rt::Date d = v.date();
            if (d.blank()) return BLANK_DATE;
            // Years outside the 1900s are spelt in full here, so 5 March 2004 shows as 03/05/2004,
            // while subfile_date stores it as 20040305.
            if (d.year() >= 1900 && d.year() <= 1999) return d.mdy();
            const std::string s = d.dtos();
            return s.substr(4, 2) + "/" + s.substr(6, 2) + "/" + s.substr(0, 4);
        }
    }
    return "";
}

}  // namespace

char subfile_tag(const rt::Value& v) { return char(v.type()); }

// Each form is 8 bytes long, so a date needs no length in the file; the slashes tell
// read_subfile_date which form it has.
std::string subfile_date(const rt::Date& d) {
    if (d.blank()) return BLANK_DATE;
    if (d.year() >= 1900 && d.year() <= 1999) return d.mdy();
    return d.dtos();
}

std::optional<rt::Date> read_subfile_date(const std::string& eight) {
    if (eight.size() != 8) return std::nullopt;
    // Settled first, because a blank date further down means that the conversion failed.
    if (eight == BLANK_DATE) return rt::Date();
    const auto digits = [&](size_t from, size_t n) {
        for (size_t i = from; i < from + n; ++i)
            if (!std::isdigit(static_cast<unsigned char>(eight[i]))) return false;
        return true;
    };
    rt::Date d;
    if (eight[2] == '/' && eight[5] == '/') {
        if (!digits(0, 2) || !digits(3, 2) || !digits(6, 2)) return std::nullopt;
        d = rt::ctod(eight);   // the two-digit year is 19yy
    } else if (digits(0, 8)) {
        d = rt::Date::from_dtos(eight);
    }
    // Reached with a blank d when the bytes fit neither form or the conversion gave no date.
    if (d.blank()) return std::nullopt;
    return d;
}

// Writes the expression with its length, the item count, then for each item kind, operator, two
// tag bytes, value and connector. Kind 3, operator 1, number 5, connector 0 gives 03 00 01 00 4E
// 00 05 00 00 00. decode_subfile reads in the same order, so a change here needs one there.
std::string encode_subfile(const SubFile& f) {
    std::string out;
    put16(out, long(f.filt.size()));
    out += f.filt;
    put16(out, long(f.items.size()));
    for (const CritItem& it : f.items) {
        put16(out, it.kind);
        put16(out, it.op);
        const char tag = subfile_tag(it.value);
        out += tag;
        out += '\0';
        switch (tag) {
            case 'C':
                put16(out, long(it.value.text().size()));
                out += it.value.text();
                break;
            case 'N': put16(out, as_int16(it.value.number())); break;
            case 'D': out += subfile_date(it.value.date()); break;
            case 'L': out += it.value.logical() ? 'T' : 'F'; break;
        }
        put16(out, it.connector);
    }
    return out;
}

SubRead decode_subfile(const std::string& bytes) {
    const auto refuse = [](const std::string& why) { return SubRead{std::nullopt, why}; };
    const std::string short_file = "ends too soon";
    Reader r(bytes);
    SubFile f;
    int len = 0, n = 0;
    // A negative length must be caught before the cast to size_t, which would turn it into a huge
    // one.
    if (!r.i16(len) || len < 0 || !r.bytes(size_t(len), f.filt)) return refuse(short_file);
    if (!r.i16(n)) return refuse(short_file);
    if (n < 0) return refuse("a negative count");
    if (n > MAX_ITEMS) return refuse("over 50 items");
    for (int i = 0; i < n; ++i) {
        CritItem it;
        std::string tag;
        if (!r.i16(it.kind) || !r.i16(it.op) || !r.bytes(2, tag)) return refuse(short_file);
        if (!valid_kind(it.kind)) return refuse("bad condition");
        // The type is whichever of C, L, D, N first occurs in either tag byte.
        char type = 0;
        // The order of the letters decides, not the order of the bytes: a tag of "NC" is read as
        // C.
        for (char t : {'C', 'L', 'D', 'N'})
            if (tag.find(t) != std::string::npos) {
                type = t;
                break;
            }
        std::string raw;
        switch (type) {
            case 'C': {
                int m = 0;
                if (!r.i16(m) || m < 0 || !r.bytes(size_t(m), raw)) return refuse(short_file);
                it.value = rt::Value(raw);
                break;
            }
            case 'L':
                if (!r.bytes(1, raw)) return refuse(short_file);
                // Any byte other than T reads as false.
                it.value = rt::Value(raw[0] == 'T');
                break;
            case 'D': {
                if (!r.bytes(8, raw)) return refuse(short_file);
                const std::optional<rt::Date> d = read_subfile_date(raw);
                if (!d) return refuse("bad date");
                it.value = rt::Value(*d);
                break;
            }
            case 'N': {
                int v = 0;
                if (!r.i16(v)) return refuse(short_file);
                it.value = rt::Value(v);
                break;
            }
            // Such an item is still refused below, since type stays 0 and tag_of_kind never
            // returns 0.
            default: break;   // an unknown tag has no value bytes
        }
        // Read ahead of the checks below, so an item cut off here is reported as a short file, not
        // as a bad type or operator.
        if (!r.i16(it.connector)) return refuse(short_file);
        // This also turns away every L value: its byte is read above, but tag_of_kind gives only
        // C, D or N.
        if (type != tag_of_kind(it.kind)) return refuse("bad value type");
        const int ops = operator_count(it.kind);
        // Kinds without an operator skip this test, so a parenthesis may carry any operator code.
        if (ops > 0 && (it.op < 1 || it.op > ops)) return refuse("bad operator");
        if (it.connector < 0 || it.connector > 4) return refuse("bad connector");
        f.items.push_back(std::move(it));
    }
    return SubRead{std::move(f), ""};
}

// Gives two heading lines and five lines for each item, so three items make 17 lines. The word
// numbers count from 1.
std::vector<std::string> subfile_dump(const SubFile& f) {
    std::vector<std::string> lines;
    lines.push_back("m_filt=" + f.filt);
    lines.push_back("m_highest= " + number_text(double(f.items.size())));
    int i = 0;
    for (const CritItem& it : f.items) {
        const std::string k = std::to_string(++i);
        lines.push_back(std::string("m_type= ") + subfile_tag(it.value));
        lines.push_back("word1[" + k + "]= " + number_text(it.kind));
        lines.push_back("word2[" + k + "]= " + number_text(it.op));
        lines.push_back("word3[" + k + "]= " + value_text(it.value));
        lines.push_back("word4[" + k + "]= " + number_text(it.connector));
    }
    return lines;
}

std::string subset_name_error(const std::string& typed) {
    // Only trailing blanks go: "AB" padded to eight characters passes as AB, but "A B" keeps its
    // inner blank and is refused below.
    const std::string name = rt::rtrim(typed);
    if (name.empty()) return "Please type a name for the subset file";
    // Bytes a DOS file name cannot hold; a name is a name here, never a path.
    static const char* const forbidden = " \"*+,./:;<=>?[\\]|";
    for (char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // The unsigned copy matters where char is signed: bytes of 128 and above would otherwise
        // be negative and count as control characters. As it is, they are accepted.
        if (c < 32 || c == 127 || std::strchr(forbidden, ch) != nullptr)
            return "A subset name has no blanks, / or . in it";
    }
    return "";
}

}  // namespace plavik
