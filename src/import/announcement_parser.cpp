// Walks the registry file announcement by announcement: the title line, the
// second and third lines, the address block, the city line and the remarks.
#include <charconv>

#include "import/announcement.h"
#include "import/registry.h"
#include "platform/core/text.h"
#include "platform/core/errors.h"

namespace plavik {

void Announcement::clear() {
    title.clear();
    mgmt = graded = has_area = has_remarks = false;
    grade1 = grade2 = no_jobs = high = 0;
    grade_text.clear();
    date1 = date2 = rt::Date();
    area.clear();
    for (std::string& s : addr) s.clear();
    announceno.clear();
    phone.clear();
    contact.clear();
    remarks.clear();
}

namespace {

// A line where a title is due that starts no announcement: blank, or the DOS
// end-of-file mark that text files from the board may carry.
bool no_title(std::string_view line) {
    for (char c : line) {
        if (c != ' ' && c != '\x1a') return false;
    }
    return true;
}

inline void put(std::string& s, std::string_view v) {
    s.clear();
    s.append(v.data(), v.size());
}

// Whether the line holds the word anywhere; tried first at the column
// where the registry puts it (counted from 0).
bool holds(std::string_view line, std::string_view word, size_t usual) {
    return (line.size() >= usual + word.size() && line.substr(usual, word.size()) == word) ||
           line.find(word) != std::string_view::npos;
}

// A console line into `s`: the line number (digits only) and the text.
const std::string& numbered(std::string& s, long line, std::string_view text) {
    char digits[24];
    s.assign(digits, std::to_chars(digits, digits + sizeof digits, line).ptr);
    s += ": ";
    s += text;
    return s;
}

// Lines: the source's own type, so that the calls for each line need not
// go through LineSource when the type is known.
template <class Lines>
class Reader {
public:
    Reader(Lines& in, AnnouncementSink& out, const std::string& softcr)
        : in_(in), out_(out), softcr_(softcr) {}

    // The title line's fields. The record starts here.
    void title(Announcement& a, std::string_view x) {
        put(a.title, cols(x, 1, 38));
        a.mgmt = management_title_line(x);
        a.date1 = registry_date(cols(x, 56, 63));
        a.date2 = closing_date(cols(x, 65, 72));
        put(a.grade_text, cols(x, 42, 54));
        a.graded = grades_from(a.grade_text, a.grade1, a.grade2);
        out_.begin(a);
        if (!a.graded) out_.console(numbered(console_, in_.line(), a.grade_text));
    }

    // The rest of the announcement; false when the file ended in it.
    bool rest(Announcement& a) {
        in_.next();                                  // second line
        if (in_.eof()) return false;
        std::string_view l = in_.next();             // third line
        if (in_.eof()) return false;
        a.has_area = true;
        put(a.area, cols(l, 52, 68));
        a.no_jobs = openings_from(l);

        l = in_.next();                              // fourth line
        take_address(a, 0, l);
        put(a.announceno, cols(l, 31, 50));
        take_address(a, 1, in_.next());              // fifth line

        if (!address_block(a, l)) return true;       // a separator ended it
        if (a.high > 0) {
            std::string& last = a.addr[size_t(a.high - 1)];
            city_line(last, city_);   // then swapped: both keep their storage
            last.swap(city_);
        }
        if (in_.eof()) return false;
        while (is_blank(l) && !in_.eof()) l = in_.next();
        if (in_.eof()) return false;
        remarks(a, l);
        return !in_.eof();
    }

private:
    static void take_address(Announcement& a, int i, std::string_view line) {
        const std::string_view part = cols(line, 1, 28);
        if (is_blank(part)) return;
        put(a.addr[size_t(i)], part);
        a.high = i + 1;
    }

    // The line's leading blanks go first: a number indented a column or two
    // would otherwise lose its last digits to the field's 15 columns.
    void take_phone(Announcement& a, std::string_view l) {
        while (!l.empty() && l.front() == ' ') l.remove_prefix(1);
        put(a.phone, l);
    }

    // Up to three more address lines, a phone line, blank lines. Leaves in
    // `l` the line that follows; false when a separator ended the announcement.
    bool address_block(Announcement& a, std::string_view& l) {
        l = in_.next();
        for (int extra = 0;;) {
            if (is_blank(l)) {
                l = in_.next();
                return true;
            }
            if (is_phone_line(l)) {
                take_phone(a, l);
                l = in_.next();
                return true;
            }
            if (is_separator(l)) return false;
            take_address(a, 2 + extra, l);
            ++extra;
            l = in_.next();
            if (extra == 3) {
                if (is_blank(l)) {
                    l = in_.next();
                } else if (is_phone_line(l)) {
                    take_phone(a, l);
                    l = in_.next();
                }
                return true;
            }
        }
    }

    // A remark line with its leading and trailing blanks removed into
    // `text`; false for the line that ends the remarks (blank, a separator,
    // the end of the file). The leading blanks are counted once for both.
    bool remark_line(std::string_view l, std::string_view& text) const {
        size_t b = 0;
        while (b < l.size() && l[b] == ' ') ++b;
        if (b == l.size() || is_separator(l) || in_.eof()) return false;
        text = rt::rtrim_view(l.substr(b));
        return true;
    }

    void remarks(Announcement& a, std::string_view x) {
        const bool header = holds(x, "REMARKS", 0);
        std::string& text = a.remarks;
        if (header && holds(x, "CONTACT", 8)) {
            put(a.contact, cols_from(x, 18).substr(0, 80));
            a.has_remarks = true;
            for (std::string_view t; remark_line(in_.next(), t);) {
                text += t;
                text += softcr_;
            }
        } else if (header && !is_separator(x)) {
            put(text, rt::trim_view(cols_from(x, 10)));
            a.has_remarks = true;
            for (std::string_view t; remark_line(in_.next(), t);) {
                text += softcr_;
                text += t;
            }
        } else if (!header) {
            // No remarks header: the lines up to the separator are shown and passed over.
            while (!is_separator(x) && !in_.eof()) {
                x = in_.next();
                if (!in_.eof()) out_.console(numbered(console_, in_.line(), x));
            }
        }
    }

    Lines& in_;
    AnnouncementSink& out_;
    const std::string& softcr_;
    std::string city_;
    std::string console_;   // the console line being written, its storage kept
};

template <class Lines>
void parse_all(Lines& in, AnnouncementSink& out, const std::string& softcr) {
    Reader<Lines> r(in, out, softcr);
    Announcement a;
    for (;;) {
        std::string_view x = in.next();
        while (!in.eof() && no_title(x)) x = in.next();
        if (in.eof()) return;
        a.clear();
        bool more = false;
        try {
            r.title(a, x);
            more = r.rest(a);
        } catch (const rt::ProgramEnd&) {
            out.end(a);     // the program ends here: keep what was read
            throw;
        }
        out.end(a);
        if (!more) return;
    }
}

}  // namespace

void parse_announcements(LineSource& in, AnnouncementSink& out, const std::string& softcr) {
    parse_all(in, out, softcr);
}

void parse_announcements(RegistryLines& in, AnnouncementSink& out, const std::string& softcr) {
    parse_all(in, out, softcr);
}

}  // namespace plavik
