// The detail layout of one job: the labels and values of the detail screen,
// rows counted from its top row. The screen and the full printed format are
// both drawn from it.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/table/table.h"

namespace plavik {

// One label or value of the layout for the current record of the table, in
// row and column order, handed to `put` as it is made and none kept (a
// piece's text lasts for its call). On paper the pieces only the screen
// shows (the order) are left out.
struct DetailPiece {
    int row;                // from the layout's top row
    int col;
    std::string_view text;
    bool value;             // a value (shown inverse), else a label or a box line
};
enum class DetailUse { Screen, Paper };
void each_detail_piece(rt::Table& jobs, DetailUse use, const std::function<void(const DetailPiece&)>& put);

// The row of the "REMARKS:" label, and the width the remarks wrap to.
constexpr int REMARKS_ROW = 19;
constexpr int REMARKS_COL = 8;
constexpr int REMARKS_WIDTH = 72;

}  // namespace plavik
