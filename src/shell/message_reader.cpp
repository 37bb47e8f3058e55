/*
 * Refuses a bridge message by size, then by nesting, and parses only what passed both, so the
 * parser works on bounded input. Each refusal comes back as an error text. The limit texts are
 * formatted from the constants the checks use, so wording and bound stay in step.
 */
#include "shell/message_reader.h"

#include <fmt/format.h>

namespace kestrune::shell {
namespace {

// The deepest nesting of arrays and objects in a JSON text, counted with a loop over the
// bytes; stops early once past `limit`.
int nesting_depth(std::string_view text, int limit) {
    int depth = 0;
    int deepest = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        // Brackets inside a string do not count: `{"a":"[["}` has depth 1. A backslash shields the
        // next byte, so `\"` does not end the string.
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        switch (c) {
            case '"': in_string = true; break;
            case '[':
            case '{':
                if (++depth > deepest) deepest = depth;
                if (deepest > limit) return deepest;
                break;
            // Bracket kinds are not matched, and `]]` takes the depth below zero; the later parse
            // refuses such text.
            case ']':
            case '}': --depth; break;
            default: break;
        }
    }
    return deepest;
}

}  // namespace

std::string message_too_large_text() {
    return fmt::format("invalid args: a bridge message may hold at most {} MiB", kMaxMessageBytes >> 20);
}

std::string message_too_deep_text() {
    return fmt::format("invalid args: a bridge message may nest at most {} levels", kMaxMessageDepth);
}

std::string message_not_json_text() { return "invalid args: a bridge message must be JSON"; }

Result<ipc::Json> read_bridge_message(std::string_view text) {
    if (text.size() > kMaxMessageBytes) return fail(message_too_large_text());
    if (nesting_depth(text, kMaxMessageDepth) > kMaxMessageDepth) return fail(message_too_deep_text());
    // With exceptions off (`false`), bad JSON yields a discarded value, tested next.
    ipc::Json message = ipc::Json::parse(text, nullptr, false);
    if (message.is_discarded()) return fail(message_not_json_text());
    return message;
}

}  // namespace kestrune::shell
