// The transfers' progress box.
#include "platform/overlay/progress_box.h"

#include "platform/runtime/runtime.h"

namespace rt {

// Only saves the cells and the cursor; nothing is drawn until show().
ProgressBox::ProgressBox(int top, int left, int bottom, int right)
    : top_(top), left_(left), bottom_(bottom), right_(right) {
    Screen& s = runtime().screen;
    saved_ = s.save(top_, left_, bottom_, right_);
    row_ = s.row();
    col_ = s.col();
}

ProgressBox::~ProgressBox() {
    Screen& s = runtime().screen;
    s.restore(saved_);
    s.set_cursor(row_, col_);
    refresh();
}

// A true answer also starts the next tenth of a second. As last_ begins at -1, a clock starting at
// 0 is due at once.
bool ProgressBox::due(double now) {
    if (now - last_ < 0.1) return false;
    last_ = now;
    return true;
}

void ProgressBox::show(const std::vector<std::string>& rows) {
    Screen& s = runtime().screen;
    const Attr a = 0x70;   // black on white
    // The columns between the side frames: left 10 and right 69 give 58.
    const size_t width = size_t(right_ - left_ - 1);
    s.box(top_, left_, bottom_, right_, Frame::Single);
    int r = top_ + 1;
    for (std::string text : rows) {
        // The bottom row belongs to the frame, so rows that would reach it are dropped.
        if (r >= bottom_) break;
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
        text.resize(width, ' ');
        s.say(r++, left_ + 1, text, a);
    }
    s.set_cursor(row_, col_);
    refresh();
}

}  // namespace rt
