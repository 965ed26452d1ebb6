// A piece of the screen kept while something is written over it for a time
// (a menu message, an entry message on row 0), and put back afterwards.
#pragma once
#include "platform/core/runtime.h"

namespace rt {

class HeldRegion {
public:
    // Keeps the rectangle as it is now; one held before is put back first.
    void hold(int top, int left, int bottom, int right) {
        put_back();
        saved_ = R().screen.save(top, left, bottom, right);
        held_ = true;
    }
    void put_back() {
        if (held_) R().screen.restore(saved_);
        held_ = false;
    }
    bool held() const { return held_; }

private:
    Region saved_;
    bool held_ = false;
};

}  // namespace rt
