// The backend of a run without a terminal (the command-line forms): the
// virtual screen is drawn but shown nowhere, no key ever comes, and the
// clock is the system's.
#pragma once
#include <memory>
#include <stdexcept>

#include "platform/term/backend.h"

namespace rt {

// Raised by a wait for a key in a run without a terminal: no key can come,
// so the routine that asked for one has met something only a user at the
// screen could answer.
class NoKeyboard : public std::runtime_error {
public:
    NoKeyboard() : std::runtime_error("a key was asked for with no terminal") {}
};

std::unique_ptr<Backend> make_batch_backend();

}  // namespace rt
