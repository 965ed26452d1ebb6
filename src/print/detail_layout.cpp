// The detail layout: where each label and value of a job stands.
#include "print/detail_layout.h"

#include "base/globals.h"
#include "base/message_line.h"
#include "data/jobs_table.h"
#include "platform/core/text.h"

namespace plavik {

namespace {

// The box's last column, counted from 0: one corner, 78 line characters and the other corner fill
// columns 0 to 79.
constexpr int BOX_RIGHT = 79;

// The view points at a literal, so it stays valid after the call.
std::string_view yes_no(const rt::Value& v) { return v.logical() ? "Y" : "N"; }
std::string two_digits(const rt::Value& v) { return whole_number(v.number(), 2); }

// Static, because label() passes on only a view: the string is built once and outlives each use.
const std::string& box_top() {
    static const std::string s = "\xda" + std::string(BOX_RIGHT - 1, '\xc4') + "\xbf";
    return s;
}
const std::string& box_bottom() {
    static const std::string s = "\xc0" + std::string(BOX_RIGHT - 1, '\xc4') + "\xd9";
    return s;
}

// The pieces of the layout, each handed on as it is made; the fields are
// read by the positions found once for the table. On paper the screen's
// own pieces are not made.
class Builder {
public:
    // The table, the position array and the callback are held by reference and not copied, so a
    // Builder must not outlive the call that makes it.
    Builder(rt::Table& t, DetailUse use, const std::function<void(const DetailPiece&)>& put)
        : t_(t), at_(job_indexes(t)), screen_(use == DetailUse::Screen), put_(put) {}

    bool screen() const { return screen_; }
    void label(int row, int col, std::string_view s) { put_(DetailPiece{row, col, s, false}); }
    void value(int row, int col, std::string_view s) { put_(DetailPiece{row, col, s, true}); }
    // The enum value is itself the subscript into the position array, so JobField and that array
    // must keep the same order.
    rt::Value field(JobField f) const { return t_.get(at_[size_t(f)]); }
    // A text field's value as stored, or without its trailing blanks.
    void text(int row, int col, JobField f) {
        const rt::Value v = field(f);
        value(row, col, v.text());
    }
    void trimmed(int row, int col, JobField f) {
        // The piece only views the text, so the Value is held in a local until put_ has returned.
        const rt::Value v = field(f);
        value(row, col, rt::rtrim_view(v.text()));
    }

private:
    rt::Table& t_;
    const std::array<int, JOB_FIELDS>& at_;
    bool screen_;
    const std::function<void(const DetailPiece&)>& put_;
};

// Order 12 with 40 selected gives "12/40"; while M_SELECTED is unset, nothing follows the slash.
std::string order_text(const rt::Value& order) {
    const std::optional<long>& selected = globals().M_SELECTED;
    return whole_number(order.number()) + "/" + (selected ? whole_number(double(*selected)) : std::string());
}

}  // namespace

// Calls `put` synchronously for each piece and reads the current record without moving the table.
// A new piece belongs at its place in row and column order. Strings made within a call, such as
// those of two_digits, last only to the end of that statement, so `put` has to use or copy the
// text at once.
void each_detail_piece(rt::Table& jobs, DetailUse use, const std::function<void(const DetailPiece&)>& put) {
    Builder b(jobs, use, put);
    b.label(0, 0, "MGMT:");
    b.value(0, 5, yes_no(b.field(JobField::MGMT)));
    b.label(0, 26, "MARKED:");
    b.value(0, 34, yes_no(b.field(JobField::MARKED)));
    if (b.screen()) {   // the order is worked out only where it is shown
        b.label(0, 44, "ORDER:");
        b.value(0, 51, order_text(b.field(JobField::ORDER)));
    }
    b.label(0, 66, "RECNO:");
    // Seven digits from column 73 end in column 79, the right edge of the box.
    b.value(0, 73, whole_number(double(jobs.recno()), 7));

    b.label(2, 1, "GRADE2:");
    b.value(2, 8, two_digits(b.field(JobField::GRADE2)));
    b.label(2, 12, "GRADE1:");
    b.value(2, 19, two_digits(b.field(JobField::GRADE1)));
    b.label(2, 50, "DATE1:");
    b.value(2, 56, b.field(JobField::DATE1).date().mdy());
    b.label(2, 66, "DATE2:");
    b.value(2, 72, b.field(JobField::DATE2).date().mdy());

    b.label(3, 0, box_top());
    // The sides are separate one-character pieces on the title row, between the box lines of rows
    // 3 and 5.
    b.label(4, 0, "\xb3");
    b.label(4, 2, "TITLE:");
    b.text(4, 8, JobField::TITLE);
    b.label(4, 55, "AREA:");
    b.text(4, 61, JobField::AREA);
    b.label(4, BOX_RIGHT, "\xb3");
    b.label(5, 0, box_bottom());

    b.label(7, 0, "ANNOUNCENO:");
    b.trimmed(7, 11, JobField::ANNOUNCENO);
    b.label(7, 45, "NO_JOBS:");
    const rt::Value no_jobs = b.field(JobField::NO_JOBS);
    b.value(7, 54, no_jobs.number() > 0 ? two_digits(no_jobs) : "??");

    b.label(9, 0, "CONTACT:");
    b.trimmed(9, 8, JobField::CONTACT);
    b.label(11, 2, "PHONE:");
    b.text(11, 8, JobField::PHONE);
    static constexpr std::string_view ADDR_LABELS[] = {"ADDR1:", "ADDR2:", "ADDR3:", "ADDR4:", "ADDR5:"};
    // Address lines count from 1 but the labels from 0: ADDR1 stands on row 13 and ADDR5 on row
    // 17.
    for (int i = 1; i <= 5; ++i) {
        b.label(12 + i, 2, ADDR_LABELS[i - 1]);
        b.text(12 + i, 8, address_field(i));
    }
    // Only the label is made here. The remarks text is left to the caller; print_full wraps it
    // from the row below.
    b.label(REMARKS_ROW, 0, "REMARKS:");
}

}  // namespace plavik
