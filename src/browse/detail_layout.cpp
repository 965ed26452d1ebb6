// The detail layout: where each label and value of a job stands.
#include "browse/detail_layout.h"

#include "app/globals.h"
#include "app/shared.h"

namespace plavik {

namespace {

// Turns the current record of the jobs table into a flat list of placed texts and draws nothing
// itself. detail_layout reads the fields through Builder, which marks each text as label or value,
// and hands back the finished list; VIEW_ONE then paints values in M_INV and labels in M_NORM. The
// table must already stand on the wanted record, since nothing here moves it.
constexpr int BOX_RIGHT = 79;

std::string yes_no(const rt::Value& v) { return v.logical() ? "Y" : "N"; }
std::string two_digits(const rt::Value& v) { return rt::str(v.number(), 2); }
std::string mdy(const rt::Value& v) { return v.date().mdy(); }
std::string text(const rt::Value& v) { return v.text(); }
std::string trimmed(const rt::Value& v) { return rt::rtrim(v.text()); }

class Builder {
public:
    explicit Builder(rt::Table& t) : t_(t) {}

    void label(int row, int col, const std::string& s, bool screen_only = false) {
        items_.push_back({row, col, s, false, screen_only});
    }
    void value(int row, int col, const std::string& s, bool screen_only = false) {
        items_.push_back({row, col, s, true, screen_only});
    }
    rt::Value field(const char* name) const { return t_.get(name); }
    // Moves the list out, so this is the last call on a builder.
    std::vector<DetailItem> take() { return std::move(items_); }

private:
    rt::Table& t_;
    std::vector<DetailItem> items_;
};

// The job's ORDER over the size of the selection, such as 12/40; while M_SELECTED is empty nothing
// follows the slash, as in 12/.
std::string order_text(const rt::Value& order) {
    const std::optional<long>& selected = G().M_SELECTED;
    return N2C(order) + "/" + (selected ? N2C(rt::Value(*selected)) : std::string());
}

}  // namespace

// Throws when work area 1 is empty, so callers get a reference they need not test.
rt::Table& jobs_table() {
    rt::Table* t = rt::R().areas.area(1);
    if (!t) throw rt::TableError("The jobs table is not open");
    return *t;
}

std::vector<DetailItem> detail_layout(rt::Table& jobs) {
    Builder b(jobs);
    b.label(0, 0, "MGMT:");
    b.value(0, 5, yes_no(b.field("MGMT")));
    b.label(0, 26, "MARKED:");
    // show_marked rewrites this cell after a mark changes and has row 0, column 34 written out
    // itself: move both together.
    b.value(0, 34, yes_no(b.field("MARKED")));
    b.label(0, 44, "ORDER:", true);
    b.value(0, 51, order_text(b.field("ORDER")), true);
    b.label(0, 66, "RECNO:");
    b.value(0, 73, rt::str(double(jobs.recno()), 7));

    b.label(2, 1, "GRADE2:");
    b.value(2, 8, two_digits(b.field("GRADE2")));
    b.label(2, 12, "GRADE1:");
    b.value(2, 19, two_digits(b.field("GRADE1")));
    b.label(2, 50, "DATE1:");
    b.value(2, 56, mdy(b.field("DATE1")));
    b.label(2, 66, "DATE2:");
    b.value(2, 72, mdy(b.field("DATE2")));

    // 78 line characters between two corners fill columns 0 to 79, so the right corner meets the
    // side drawn at BOX_RIGHT.
    const std::string line(BOX_RIGHT - 1, '\xc4');
    b.label(3, 0, "\xda" + line + "\xbf");
    b.label(4, 0, "\xb3");
    b.label(4, 2, "TITLE:");
    b.value(4, 8, text(b.field("TITLE")));
    b.label(4, 55, "AREA:");
    b.value(4, 61, text(b.field("AREA")));
    b.label(4, BOX_RIGHT, "\xb3");
    b.label(5, 0, "\xc0" + line + "\xd9");

    b.label(7, 0, "ANNOUNCENO:");
    b.value(7, 11, trimmed(b.field("ANNOUNCENO")));
    b.label(7, 45, "NO_JOBS:");
    const rt::Value no_jobs = b.field("NO_JOBS");
    b.value(7, 54, no_jobs.number() > 0 ? two_digits(no_jobs) : "??");

    b.label(9, 0, "CONTACT:");
    b.value(9, 8, trimmed(b.field("CONTACT")));
    b.label(11, 2, "PHONE:");
    b.value(11, 8, text(b.field("PHONE")));
    for (int i = 1; i <= 5; ++i) {
        const std::string name = "ADDR" + std::to_string(i);
        // ADDR1 lands on row 13, ADDR5 on row 17.
        b.label(12 + i, 2, name + ":");
        b.value(12 + i, 8, text(b.field(name.c_str())));
    }
    // Only the label: VIEW_ONE shows the text in its own window.
    b.label(REMARKS_ROW, 0, "REMARKS:");
    return b.take();
}

}  // namespace plavik
