// Numbered work areas with aliases.

#include <cctype>

#include "platform/table/workareas.h"
#include "platform/core/text.h"

namespace rt {

namespace {

// The base name of a file without directory and extension, in upper case.
std::string base_alias(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = base.find('.');
    if (dot != std::string::npos) base.resize(dot);
    return upper(base);
}

constexpr int AREAS = 250;

}  // namespace

void WorkAreas::select(int area) {
    if (area < 1 || area > AREAS) throw TableError("No work area " + std::to_string(area));
    selected_ = area;
}

bool WorkAreas::select(const std::string& alias) {
    for (int i = 1; i <= AREAS; ++i) {
        if (slots_[i].table && iequals(slots_[i].alias, alias)) {
            selected_ = i;
            return true;
        }
    }
    return false;
}

int WorkAreas::selected() const { return selected_; }

void WorkAreas::use(const std::string& name, const std::string& alias, Table::Hold hold) {
    close();
    std::unique_ptr<Table> t = Table::open(name, hold);
    Slot& s = slots_[selected_];
    s.alias = alias.empty() ? base_alias(name) : upper(alias);
    s.table = std::move(t);
}

void WorkAreas::close() {
    Slot& s = slots_[selected_];
    std::unique_ptr<Table> t = std::move(s.table);
    s.alias.clear();
    if (t) t->flush();   // a failing write reaches the caller; the area is empty either way
}

// The ending program's path: nothing is thrown from here.
void WorkAreas::close_all() {
    for (auto& s : slots_) {
        s.table.reset();
        s.alias.clear();
    }
}

Table* WorkAreas::current() { return slots_[selected_].table.get(); }

Table* WorkAreas::area(int n) { return n >= 1 && n <= AREAS ? slots_[n].table.get() : nullptr; }

std::string WorkAreas::alias(int n) const {
    if (n == 0) n = selected_;
    return n >= 1 && n <= AREAS ? slots_[n].alias : "";
}

}  // namespace rt
