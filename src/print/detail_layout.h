// The detail layout of one job: the labels and values of the detail screen,
// rows counted from its top row. The screen and the full printed format are
// both drawn from it.
#pragma once
#include <functional>
#include <string>
#include <string_view>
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

// The same, one piece at a time and none kept (a piece's text lasts for its
// call): for a print run, which puts each on paper at once. On paper the
// pieces only the screen shows are left out.
struct DetailPiece {
    int row;
    int col;
    std::string_view text;
    bool value;
    bool screen_only;
};
enum class DetailUse { Screen, Paper };
void each_detail_piece(rt::Table& jobs, DetailUse use, const std::function<void(const DetailPiece&)>& put);

// The row of the "REMARKS:" label, and the width the remarks wrap to.
constexpr int REMARKS_ROW = 19;
constexpr int REMARKS_COL = 8;
constexpr int REMARKS_WIDTH = 72;

}  // namespace plavik
