// Numbered work areas with aliases: each holds one open table.
#pragma once
#include <memory>
#include <string>

#include "platform/table/table.h"

namespace rt {

// Numbered work areas 1..250 with aliases; area 1 is selected at start.
class WorkAreas {
public:
    void select(int area);
    bool select(const std::string& alias);   // false when no area has that alias
    int selected() const;
    // Opens a table in the selected area (closing what it held); the alias
    // defaults to the file's base name in upper case.
    void use(const std::string& name, const std::string& alias = "", Table::Hold hold = Table::Hold::Exclusive);
    void close();                            // the selected area
    void close_all();
    Table* current();                        // nullptr when the area is empty
    Table* area(int n);
    std::string alias(int n = 0) const;      // "" when empty; 0 = selected
private:
    struct Slot { std::unique_ptr<Table> table; std::string alias; };
    Slot slots_[251];
    int selected_ = 1;
};

}  // namespace rt
