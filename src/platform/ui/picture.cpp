// Pictures and the number-to-text conversions of the run time.
#include "platform/ui/picture.h"
#include "platform/core/text.h"

#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/ui/picture_parse.h"

namespace rt {

namespace {

// Decimals enough to show a value exactly (at most 4); 0 for whole numbers.
int natural_decimals(double n) {
    for (int d = 0; d < 4; ++d) {
        const double scaled = n * std::pow(10.0, d);
        if (std::fabs(scaled - std::round(scaled)) < 1e-9 * std::max(1.0, std::fabs(scaled))) return d;
    }
    return 4;
}

bool numeric_slot(char c) { return c == '9' || c == '#'; }

// A number through a template of 9, # and literal characters ("9999",
// "99.99", "9,999"): digits fill the slots from the right, a comma shows only
// with a digit on its left; asterisks when the number does not fit.
std::string number_template(double n, const std::string& tpl) {
    bool plain = true;
    for (char c : tpl)
        if (!numeric_slot(c) && c != '.') plain = false;
    const size_t dot = tpl.find('.');
    int dec = 0;
    if (dot != std::string::npos)
        for (size_t i = dot + 1; i < tpl.size(); ++i)
            if (numeric_slot(tpl[i])) ++dec;
    if (plain) return str(n, int(tpl.size()), dec);

    int slots = 0;
    for (char c : tpl)
        if (numeric_slot(c)) ++slots;
    const std::string digits = str(n, slots + (dec > 0 ? 1 : 0), dec);
    if (digits.find('*') != std::string::npos) return std::string(tpl.size(), '*');
    std::string out(tpl.size(), ' ');
    long d = long(digits.size()) - 1;
    for (long i = long(tpl.size()) - 1; i >= 0; --i) {
        const char c = tpl[size_t(i)];
        if (numeric_slot(c) || c == '.') {
            out[size_t(i)] = d >= 0 ? digits[size_t(d--)] : ' ';
        } else if (c == ',') {
            out[size_t(i)] = (d >= 0 && digits[size_t(d)] != ' ' && digits[size_t(d)] != '-') ? ',' : ' ';
        } else {
            out[size_t(i)] = c;
        }
    }
    return out;
}

// A text through a template: one character per position, '!' in upper case,
// other template characters copy the text, anything else is shown literally.
std::string text_template(const std::string& s, const std::string& tpl) {
    std::string out;
    size_t k = 0;
    for (char c : tpl) {
        if (is_template_slot(c)) {
            char ch = k < s.size() ? s[k] : ' ';
            ++k;
            if (c == '!' || c == 'Y') ch = char(std::toupper(static_cast<unsigned char>(ch)));
            out += ch;
        } else {
            out += c;
            ++k;
        }
    }
    return out;
}

}  // namespace

bool is_template_slot(char c) {
    switch (c) {
        case '9': case '#': case 'A': case 'N': case 'X': case '!': case 'L': case 'Y': case 'a': case 'n':
        case 'x': case 'l': case 'y':
            return true;
        default:
            return false;
    }
}

Picture parse_picture(const std::string& picture) {
    Picture p;
    size_t i = 0;
    if (!picture.empty() && picture[0] == '@') {
        // Function letters up to the first blank; "@S60@!" and "@!@s80" mix
        // several groups without blanks.
        i = 1;
        while (i < picture.size() && picture[i] != ' ') {
            const char c = char(std::toupper(static_cast<unsigned char>(picture[i])));
            if (c == '!') {
                p.upper = true;
                ++i;
            } else if (c == 'S') {
                ++i;
                int w = 0;
                while (i < picture.size() && std::isdigit(static_cast<unsigned char>(picture[i])))
                    w = w * 10 + (picture[i++] - '0');
                if (w > 0) p.scroll = w;
            } else {
                ++i;   // '@' between groups and the functions this run time does not use
            }
        }
        if (i < picture.size()) ++i;   // the blank before a template
    }
    p.tpl = picture.substr(i);
    return p;
}

std::string str(double n, int width, int dec) {
    if (width <= 0) return "";
    dec = std::max(dec, 0);
    const double scale = std::pow(10.0, dec);
    double r = std::round(n * scale) / scale;
    if (r == 0) r = 0;   // no "-0"
    char buf[512];
    std::snprintf(buf, sizeof buf, "%*.*f", width, dec, r);
    std::string s = buf;
    if (int(s.size()) > width) return std::string(size_t(width), '*');
    return s;
}

std::string transform(const Value& v, const std::string& picture) {
    const Picture p = parse_picture(picture);
    switch (v.type()) {
        case Value::Type::L: {
            const bool b = v.logical();
            if (!p.tpl.empty() && (p.tpl[0] == 'Y' || p.tpl[0] == 'y')) return b ? "Y" : "N";
            return b ? "T" : "F";
        }
        case Value::Type::N: {
            const double n = v.number();
            if (!p.tpl.empty()) return number_template(n, p.tpl);
            const int dec = natural_decimals(n);
            return str(n, dec > 0 ? 11 + dec : 10, dec);
        }
        case Value::Type::D:
            return v.date().mdy();
        case Value::Type::C: {
            std::string s = p.tpl.empty() ? v.text() : text_template(v.text(), p.tpl);
            if (p.upper) s = upper(s);
            if (p.scroll > 0 && int(s.size()) > p.scroll) s.resize(size_t(p.scroll));
            return s;
        }
    }
    return "";
}

}  // namespace rt
