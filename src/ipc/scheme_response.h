#pragma once
// The answer to one request of a custom URI scheme, as the shell sends it to the web view.
// A responder may be called from any thread; the shell finishes the request on the GTK main
// loop, exactly once (a second answer is ignored). Free of GTK, so that a scheme's handler
// builds without the shell.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kestrune::ipc {

struct SchemeResponse {
    int status = 200;
    std::string content_type;  // empty: none
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;
};

using SchemeResponder = std::function<void(SchemeResponse)>;

// Called on the main thread with the request's path (no query) and the way to answer it.
using SchemeHandler = std::function<void(std::string path, SchemeResponder respond)>;

}  // namespace kestrune::ipc
