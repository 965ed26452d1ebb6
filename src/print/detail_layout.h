// The detail layout of one job: the labels and values of the detail screen,
// rows counted from its top row. The screen and the full printed format are
// both drawn from it.
#pragma once
#include <string>
#include <vector>

#include "platform/table/table.h"

namespace plavik {

struct DetailItem {
    int row = 0;            // from the layout's top row
    int col = 0;
    std::string text;
    bool value = false;     // a value (shown inverse), else a label or a box line
    bool screen_only = false;
};

// The items for the current record of the table, in row and column order;
// they hold until the next call.
const std::vector<DetailItem>& detail_layout(rt::Table& jobs);

// The row of the "REMARKS:" label, and the width the remarks wrap to.
constexpr int REMARKS_ROW = 19;
constexpr int REMARKS_COL = 8;
constexpr int REMARKS_WIDTH = 72;

}  // namespace plavik
