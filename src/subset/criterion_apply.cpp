// The criterion against the jobs table: the validity test of the filter
// expression and the step that applies it and numbers the matching jobs.
#include <algorithm>

#include "base/globals.h"
#include "base/message_line.h"
#include "data/jobs_table.h"
#include "data/tables.h"
#include "subset/criterion.h"
#include "platform/table/workareas.h"
#include "platform/ui/memo.h"

namespace plavik {

namespace {

constexpr long ORDER_MAX = 9999;   // the four digits of ORDER

}  // namespace

bool crit_valid(const std::string& filt, const rt::ExprScope& scope) {
    // A filter must be logical: any other type would be refused by the table.
    return rt::type_of(filt, scope) == 'L';
}

bool criterion_valid() {
    const rt::Table* t = rt::runtime().areas.area(JOBS_AREA);
    if (!t) return false;
    return crit_valid(globals().M_FILT, t->scope());
}

long apply_criterion_quiet() {
    Globals& g = globals();
    rt::Table& t = jobs_table();
    t.set_filter(g.M_FILT);
    const int order = t.field_index("ORDER");
    long n = 0;
    for (t.go_top(); !t.eof(); t.skip()) {
        ++n;
        // A number past the field's four digits is no position: 0 there.
        if (order >= 0) t.set(order, rt::Value(n <= ORDER_MAX ? n : 0L));
    }
    t.go_top();
    t.sync();   // the new order on the disk before the count is told
    g.M_SELECTED = n;
    return n;
}

void apply_criterion() {
    const long n = apply_criterion_quiet();
    MSG(N2C(rt::Value(n)) + " jobs match the selected criterion");
}

void FILT_OUT() {
    rt::Screen& s = rt::runtime().screen;
    s.clear_region(0, 0, 3, rt::COLS - 1);
    const std::vector<std::string> lines =
        rt::wrap_text(display_sentence(), rt::COLS);
    const size_t n = lines.size();
    const size_t first = n > 4 ? n - 4 : 0;
    for (size_t k = first; k < n; ++k) s.say(int(k - first), 0, lines[k]);
}

}  // namespace plavik
