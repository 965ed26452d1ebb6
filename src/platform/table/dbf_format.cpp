// The dBASE III header and field descriptors, read and written, and field texts.
#include "platform/table/dbf_format.h"
#include "platform/core/text.h"
#include "platform/os/clock.h"


#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace rt::dbf {

namespace {

// Low byte first whatever the host's byte order, with no need for alignment. The bytes are read as
// unsigned because a plain char of 0x80 or more could extend its sign into the upper bytes. 2C 01
// 00 00 gives 300.
uint32_t get_u32(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}
uint16_t get_u16(const char* p) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return uint16_t(u[0] | u[1] << 8);
}
void put_u32(char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = char((v >> (8 * i)) & 0xFF);
}
void put_u16(char* p, uint16_t v) {
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
}

// Plain ASCII ranges, so the locale has no say in which names are valid.
bool name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The widths a field type allows; empty string when the field is fine.
std::string field_fault(const FieldDef& f) {
    // Ten characters at most leave room for a NUL in the 11 bytes before the type.
    if (f.name.empty() || f.name.size() > 10) return "bad field name \"" + f.name + "\"";
    for (char c : f.name)
        if (!name_char(c)) return "bad field name \"" + f.name + "\"";
    const std::string what = "field " + f.name + ": ";
    switch (f.type) {
        case 'C':
            if (f.len < 1 || f.len > 254) return what + "bad length " + std::to_string(f.len);
            break;
        case 'N':
            if (f.len < 1 || f.len > 20) return what + "bad length " + std::to_string(f.len);
            // Decimals need two more columns, for the point and one digit before it: length 5
            // allows 3 decimals (9.999) but not 4.
            if (f.dec < 0 || (f.dec > 0 && f.dec > f.len - 2)) return what + "bad decimals " + std::to_string(f.dec);
            break;
        case 'L':
            if (f.len != 1) return what + "bad length " + std::to_string(f.len);
            break;
        case 'D':
            if (f.len != 8) return what + "bad length " + std::to_string(f.len);
            break;
        case 'M':
            if (f.len != 10) return what + "bad length " + std::to_string(f.len);
            break;
        default:
            return what + "bad type '" + std::string(1, f.type) + "'";
    }
    return "";
}

}  // namespace

bool Layout::has_memo() const {
    for (const auto& f : fields)
        if (f.type == 'M') return true;
    return false;
}

void check_fields(const std::vector<FieldDef>& fields) {
    if (fields.empty()) throw TableError("Cannot create a table without fields");
    for (size_t i = 0; i < fields.size(); ++i) {
        std::string fault = field_fault(fields[i]);
        if (!fault.empty()) throw TableError("Cannot create the table: " + fault);
        // Each name is compared with those before it, ignoring case, because make_layout() turns
        // names into capitals and "Name" and "NAME" would become one.
        for (size_t j = 0; j < i; ++j)
            if (iequals(fields[i].name, fields[j].name))
                throw TableError("Cannot create the table: field " + fields[i].name + " twice");
    }
    if (fields.size() > 255) throw TableError("Cannot create the table: too many fields");
}

// Does no checking itself: the list should have passed check_fields().
Layout make_layout(const std::vector<FieldDef>& fields) {
    Layout l;
    l.fields = fields;
    for (auto& f : l.fields) {
        f.name = upper(f.name);
        if (f.type != 'N') f.dec = 0;
    }
    // Fixed part, one descriptor a field and the terminator: three fields give 32 + 96 + 1 = 129.
    l.header_len = HEADER_SIZE + DESCRIPTOR_SIZE * int(fields.size()) + 1;
    // Starts past the deletion flag. Fields of 10 and 5 bytes get offsets 1 and 11, and the record
    // is 16 bytes long.
    l.record_len = 1;
    for (const auto& f : l.fields) {
        l.offsets.push_back(l.record_len);
        l.record_len += f.len;
    }
    l.version = l.has_memo() ? VERSION_MEMO : VERSION_PLAIN;
    return l;
}

// Kept apart from encode_header(), which uses it for its first bytes, so that the date and count
// can be written without building the descriptors.
void encode_counts(const Layout& l, char out[8]) {
    // Today's date.
    const LocalTime now = local_time();
    out[0] = char(l.version);
    out[1] = char((now.year - 1900) & 0xFF);   // years since 1900
    out[2] = char(now.month);
    out[3] = char(now.day);
    put_u32(out + 4, uint32_t(l.count));
}

std::string encode_header(const Layout& l) {
    // Starts as all zeros, which gives each name its closing NUL and leaves the bytes not set
    // below at zero.
    std::string h(size_t(l.header_len), '\0');
    encode_counts(l, h.data());
    put_u16(h.data() + 8, uint16_t(l.header_len));
    put_u16(h.data() + 10, uint16_t(l.record_len));
    for (size_t i = 0; i < l.fields.size(); ++i) {
        char* d = h.data() + HEADER_SIZE + DESCRIPTOR_SIZE * i;
        const FieldDef& f = l.fields[i];
        // Copies the name unchecked: one longer than 11 bytes would run into the type and what
        // follows.
        std::memcpy(d, f.name.data(), f.name.size());
        d[11] = f.type;
        // Lengths above 127 survive in the single byte because decode_header() reads it back as
        // unsigned.
        d[16] = char(f.len);
        d[17] = char(f.dec);
    }
    h[size_t(l.header_len) - 1] = END_OF_HEADER;
    return h;
}

// The header length stands in bytes 8 and 9, so the first 32 bytes are enough to learn how much to
// read for decode_header().
int header_bytes_needed(const char first32[HEADER_SIZE]) { return get_u16(first32 + 8); }

Layout decode_header(const std::string& file, const std::string& bytes, uint64_t file_size) {
    // Only builds the exception; each caller throws it.
    auto damaged = [&](const std::string& why) {
        return TableError(file + " is damaged: " + why);
    };
    if (file_size < HEADER_SIZE || bytes.size() < HEADER_SIZE) throw damaged("the file is truncated");
    Layout l;
    l.version = uint8_t(bytes[0]);
    if (l.version != VERSION_PLAIN && l.version != VERSION_MEMO)
        throw TableError(file + " is not a dBASE III table");
    l.count = long(get_u32(bytes.data() + 4));
    l.header_len = get_u16(bytes.data() + 8);
    l.record_len = get_u16(bytes.data() + 10);
    // Must come before the descriptor loop, which indexes `bytes` up to header_len without further
    // checks.
    if (uint64_t(l.header_len) > file_size || bytes.size() < size_t(l.header_len))
        throw damaged("the file is truncated");
    if (l.header_len < HEADER_SIZE + DESCRIPTOR_SIZE + 1) throw damaged("bad header length");

    size_t pos = HEADER_SIZE;
    // The terminator is looked for only where a descriptor would start, so a 0x0D inside a
    // descriptor does not end the list.
    while (pos < size_t(l.header_len) && bytes[pos] != END_OF_HEADER) {
        if (pos + DESCRIPTOR_SIZE > size_t(l.header_len)) throw damaged("bad field descriptor");
        const char* d = bytes.data() + pos;
        FieldDef f;
        // A name with no NUL in its 11 bytes comes out 11 long, and field_fault() then refuses it.
        size_t n = 0;
        while (n < 11 && d[n] != '\0') ++n;
        f.name.assign(d, n);
        f.name = upper(f.name);
        f.type = upper_char(char(d[11]));
        f.len = static_cast<unsigned char>(d[16]);
        // The decimals byte counts for numbers only, as in make_layout(); whatever other types
        // hold there is ignored.
        f.dec = f.type == 'N' ? static_cast<unsigned char>(d[17]) : 0;
        std::string fault = field_fault(f);
        if (!fault.empty()) throw damaged("bad field descriptor (" + fault + ")");
        l.fields.push_back(f);
        pos += DESCRIPTOR_SIZE;
    }
    // Here pos is either on the terminator or at the end of the header, where none was found.
    if (pos >= size_t(l.header_len) || l.fields.empty()) throw damaged("no end of the field list");
    // The terminator, optionally followed by one filler byte.
    if (size_t(l.header_len) != pos + 1 && size_t(l.header_len) != pos + 2)
        throw damaged("the header length does not match its fields");

    // Recomputes the offsets as make_layout() does; the sum must match the stated record length.
    int rec = 1;
    for (const auto& f : l.fields) {
        l.offsets.push_back(rec);
        rec += f.len;
    }
    // This also rules out a zero divisor below: there is at least one field and each is at least
    // one byte wide, so record_len is 2 or more.
    if (rec != l.record_len) throw damaged("the record length does not match its fields");
    // A count beyond the end (a file cut short, or a writer that counted a
    // record before it was whole) is taken down to the whole records present.
    const uint64_t whole = (file_size - uint64_t(l.header_len)) / uint64_t(l.record_len);
    // With a header of 97 bytes, records of 16 and a file of 8105, 500 whole records fit. A stated
    // count of 1000 becomes 500, stated_count keeps the 1000, and the half record at the end is
    // not counted.
    if (uint64_t(l.count) > whole) {
        l.stated_count = l.count;
        l.count = long(whole);
    }
    return l;
}

// Text longer than the field is cut without notice; shorter text is filled with blanks, and no NUL
// is written.
void encode_text(std::string_view s, char* out, int len) {
    size_t n = std::min(s.size(), size_t(len));
    if (n > 0) std::memcpy(out, s.data(), n);   // an empty view may have no data at all
    std::memset(out + n, ' ', size_t(len) - n);
}

namespace {

// Ends at 1e18: encode_exact() refuses more decimals, and decode_number() uses the table for at
// most 18 digits.
constexpr double POW10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
                            1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

// The "%*.*f" text of v when v * 10^dec is a whole number well inside a
// double's exact range (then rounding cannot make a difference); false
// otherwise.
bool encode_exact(double v, char* out, int len, int dec) {
    if (dec < 0 || dec > 18) return false;
    const double scaled = v * POW10[dec];
    // Written as a negated "less than" so that NaN, for which every comparison is false, is
    // refused too. The cast below needs a value within long long's range.
    if (!(std::fabs(scaled) < 0x1p50)) return false;
    // Whole when cutting off its fraction changes nothing (a cut, not a
    // call of floor: the values stored are mostly small whole numbers).
    long long m = static_cast<long long>(scaled);
    if (static_cast<double>(m) != scaled) return false;
    const bool neg = m < 0;   // a value that rounds to zero has no sign
    if (neg) m = -m;
    char digits[24];
    int nd = 0;
    // Digits come out lowest first, then zeros fill up to one digit before the point. 0.5 with 2
    // decimals scales to 50, giving 0, 5 and an added 0, which the loop below writes from the
    // right as 0.50.
    do {
        digits[nd++] = char('0' + m % 10);
        m /= 10;
    } while (m > 0);
    while (nd < dec + 1) digits[nd++] = '0';
    const int width = nd + (dec > 0 ? 1 : 0) + (neg ? 1 : 0);
    // Too wide still returns true: the asterisks are the finished field, and the general path
    // would store the same.
    if (width > len) {
        std::memset(out, '*', size_t(len));
        return true;
    }
    char* p = out + len;
    for (int i = 0; i < nd; ++i) {
        // The point goes in once dec digits stand to its right.
        if (dec > 0 && i == dec) *--p = '.';
        *--p = digits[i];
    }
    if (neg) *--p = '-';
    std::memset(out, ' ', size_t(p - out));
    return true;
}

}  // namespace

// Tries the cheapest way first: small whole numbers, then values exact at this scale, then
// snprintf() for the rest. All three must give the same text for the same value.
void encode_number(double v, char* out, int len, int dec) {
    if (dec == 0 && len > 0 && encode_if_whole(v, out, len)) return;
    if (encode_exact(v, out, len, dec)) return;
    char buf[64];
    int n = -1;
    // The limit keeps the text within buf for the widths and decimals a field can have. Larger
    // values, infinities and NaN leave n at -1 and end as asterisks.
    if (std::isfinite(v) && std::fabs(v) < 1e20) {
        n = std::snprintf(buf, sizeof buf, "%*.*f", len, dec, v);
        // For example, -0.004 with 2 decimals prints as -0.00: it has a minus but no digit from 1
        // to 9, so it is printed again as 0.00.
        if (n > 0 && std::strchr(buf, '-')) {
            // A value that rounds to zero is stored without its sign.
            bool zero = true;
            for (const char* p = buf; *p; ++p)
                if (*p >= '1' && *p <= '9') zero = false;
            if (zero) n = std::snprintf(buf, sizeof buf, "%*.*f", len, dec, 0.0);
        }
    }
    // The width in the format pads to at least len, so a text that passes here is exactly len long
    // and fills the field.
    if (n < 0 || n > len) {
        std::memset(out, '*', size_t(len));
        return;
    }
    std::memcpy(out, buf, size_t(len));
}

void DateEncoder::encode(const Date& d, char out[8]) {
    if (!d.blank()) {
        for (const Month& m : months_) {
            // Unsigned on purpose: a date before the month wraps to a huge number, so the one
            // comparison below rejects dates on both sides. An empty slot has length 0 and matches
            // nothing. For the 15th, k is 14 and the digits come from k + 1.
            const uint32_t k = uint32_t(d.days()) - m.first;
            if (k < m.length) {
                std::memcpy(out, m.text, 6);
                out[6] = char('0' + (k + 1) / 10);
                out[7] = char('0' + (k + 1) % 10);
                return;
            }
        }
    }
    d.dtos(out);
    // A blank date belongs to no month, so it must not reach the code that reads digits back from
    // `out`.
    if (d.blank()) return;
    auto number = [&](int at, int n) {
        uint32_t v = 0;
        for (int i = at; i < at + n; ++i) v = v * 10 + uint32_t(out[i] - '0');
        return v;
    };
    const uint32_t year = number(0, 4), month = number(4, 2), day = number(6, 2);
    static constexpr uint8_t DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The slots are filled in turn, so the month stored longest ago goes, however recently it was
    // used.
    Month& m = months_[next_];
    next_ = (next_ + 1) % KEPT;
    // Going back day - 1 days gives the first of the month; together with the length it bounds the
    // dates this slot answers for.
    m.first = uint32_t(d.days()) - (day - 1);
    m.length = DAYS[month - 1] + (month == 2 && leap_year(int(year)) ? 1 : 0);
    std::memcpy(m.text, out, 6);
}

// Never fails: a blank field, asterisks or other text that is not a number gives 0.
double decode_number(const char* p, int len) {
    int i = 0;
    while (i < len && p[i] == ' ') ++i;
    bool neg = false;
    // Steps over either sign but notes only the minus.
    if (i < len && (p[i] == '-' || p[i] == '+')) neg = p[i++] == '-';
    uint64_t mant = 0;
    int digits = 0, frac = 0;
    bool point = false;
    for (; i < len; ++i) {
        char c = p[i];
        if (c >= '0' && c <= '9') {
            // May wrap on very long numbers, which does no harm: mant is used only for up to 18
            // digits, and those fit in 64 bits.
            mant = mant * 10 + uint64_t(c - '0');
            ++digits;
            if (point) ++frac;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    for (; i < len; ++i)
        if (p[i] != ' ') return 0.0;   // asterisks of an overflow, or rubbish
    if (digits == 0) return 0.0;
    double v;
    if (digits <= 18) {
        // "-12.50" gives mant 1250 and frac 2, so 1250 / 100 = 12.5, and the sign is put on at the
        // end.
        v = double(mant) / POW10[frac];
    } else {
        // The field has no NUL after it, so strtod() needs a copy. It reads the sign as well,
        // hence fabs() before neg is applied.
        std::string s(p, size_t(len));
        v = std::fabs(std::strtod(s.c_str(), nullptr));
    }
    return neg ? -v : v;
}

// Anything else, a blank or "?" included, reads as false.
bool decode_logical(char c) { return c == 'T' || c == 't' || c == 'Y' || c == 'y'; }

long decode_block(const char* p, int len) {
    int i = 0;
    while (i < len && p[i] == ' ') ++i;
    long v = 0;
    int digits = 0;
    for (; i < len && p[i] >= '0' && p[i] <= '9'; ++i) {
        // Nine digits at most, so v fits even a 32-bit long; leading zeros count too.
        if (++digits > 9) return -1;
        v = v * 10 + (p[i] - '0');
    }
    // Blanks or NULs may follow the digits: "12  " gives 12, but "12 3" gives -1. A field of
    // blanks or NULs alone gives 0.
    for (; i < len; ++i)
        if (p[i] != ' ' && p[i] != '\0') return -1;
    return v;
}

}  // namespace rt::dbf
