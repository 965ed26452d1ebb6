// The box a file transfer shows its progress in: a single frame in the
// middle of the screen, its rows black on white, drawn over what is there
// and putting those cells and the cursor back when it goes.
#pragma once
#include <string>
#include <vector>

#include "platform/screen/screen.h"

namespace rt {

class ProgressBox {
public:
    // The frame's corners; the rows go inside it, one under the other.
    ProgressBox(int top, int left, int bottom, int right);
    ~ProgressBox();
    ProgressBox(const ProgressBox&) = delete;
    ProgressBox& operator=(const ProgressBox&) = delete;

    // True when a tenth of a second has gone by on the caller's clock since
    // the box was last drawn through it, so that a fast transfer does not
    // spend its time on the screen.
    bool due(double now);
    // Draws the frame and the rows (as many as fit), each cut or filled with blanks to the
    // inside's width, control bytes shown as '?'; the cursor stays where
    // the box found it.
    void show(const std::vector<std::string>& rows);

private:
    int top_, left_, bottom_, right_;
    Region saved_;
    int row_ = 0, col_ = 0;
    double last_ = -1;
};

}  // namespace rt
