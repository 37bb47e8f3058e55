/*
 * Settles a call through a one-shot callback; replacing or destroying a responder that still holds
 * one sends an error first.
 */
#include "ipc/invocation.h"

namespace kestrune::ipc {

Responder& Responder::operator=(Responder&& other) noexcept {
    if (this != &other) {
        if (fn_) answer(fail("the command was dropped before it answered"));
        fn_ = std::move(other.fn_);
    }
    return *this;
}

Responder::~Responder() {
    if (fn_) answer(fail("the command ended without an answer"));
}

void Responder::answer(Result<std::string> result) {
    if (!fn_) return;
    // Emptied before the call, so a nested answer() finds nothing left to send.
    auto fn = std::move(fn_);
    (*fn)(std::move(result));
}

}  // namespace kestrune::ipc
