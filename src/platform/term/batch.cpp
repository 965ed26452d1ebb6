// The backend without a terminal: polls find no key, a wait for one raises
// NoKeyboard, tones are silent; the clock, the rests and the date are the
// system's (the backend's defaults).
#include "platform/term/batch.h"

namespace rt {

namespace {

class BatchBackend : public Backend {
public:
    void present(const Screen&) override {}
    bool next_key(KeyEvent&, int timeout_ms) override {
        if (timeout_ms < 0) throw NoKeyboard();
        return false;
    }
    void tone(double, double) override {}
};

}  // namespace

std::unique_ptr<Backend> make_batch_backend() { return std::make_unique<BatchBackend>(); }

}  // namespace rt
