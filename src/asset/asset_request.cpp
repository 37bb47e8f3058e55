/*
 * Serves images for the asset scheme. A request's path is parsed on the caller's thread, and a
 * malformed one is answered there; a good one moves to the asset lane, where the fetch runs and
 * its result becomes the response. The fetch is a parameter, so the same path works with a
 * substitute.
 */
#include "asset/asset_request.h"

#include <limits>
#include <memory>

#include "core/runtime.h"

namespace kestrune::asset {
namespace {

ipc::SchemeResponse empty(int status) {
    ipc::SchemeResponse r;
    r.status = status;
    return r;
}

}  // namespace

bool parse_i64(std::string_view s, std::int64_t& out) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    // Accumulate as a negative number so that the minimum reads too.
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        const int digit = c - '0';
        // Checks before multiplying, since signed overflow is undefined. With value at
        // -922337203685477580, digit 8 passes and gives the minimum exactly; digit 9 moves the
        // bound to -922337203685477579 and is refused.
        if (value < (kMin + digit) / 10) return false;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart, so "9223372036854775808" without a minus sign
        // is refused.
        if (value == kMin) return false;
        value = -value;
    }
    out = value;
    return true;
}

// "/champion/42/x" gives kind "champion" and id 42, as anything after the second segment is
// ignored. "/champion" gives 404 and "/champion/" gives 400, its id being empty. The kind is not
// checked here.
std::variant<AssetTarget, int> parse_asset_path(std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    const auto first = path.find('/');
    if (first == std::string_view::npos) return 404;
    const std::string_view kind = path.substr(0, first);
    std::string_view rest = path.substr(first + 1);
    const std::string_view id_text = rest.substr(0, rest.find('/'));
    std::int64_t id = 0;
    if (!parse_i64(id_text, id)) return 400;
    return AssetTarget{std::string(kind), id};
}

void handle_asset_request(std::string path, ipc::SchemeResponder respond, AssetFetch fetch) {
    auto parsed = parse_asset_path(path);
    if (const int* status = std::get_if<int>(&parsed)) {
        respond(empty(*status));
        return;
    }
    auto target = std::make_shared<AssetTarget>(std::get<AssetTarget>(std::move(parsed)));
    // Moved only after the early answer above, which still needs the responder. The shared
    // pointers keep all three objects alive until the detached task is done.
    auto shared_respond = std::make_shared<ipc::SchemeResponder>(std::move(respond));
    auto shared_fetch = std::make_shared<AssetFetch>(std::move(fetch));
    Runtime::instance().spawn_detached(Lane::Asset, [target, shared_respond, shared_fetch](std::stop_token) {
        auto image = (*shared_fetch)(target->kind, target->id);
        if (!image) {
            (*shared_respond)(empty(404));  // the error text is neither logged nor sent
            return;
        }
        ipc::SchemeResponse r;
        r.status = 200;
        r.content_type = image->content_type;
        r.headers = {{"Content-Type", image->content_type}, {"Cache-Control", "public, max-age=86400"}};
        r.body = std::move(image->bytes);
        (*shared_respond)(std::move(r));
    });
}

void handle_asset_request(std::string path, ipc::SchemeResponder respond) {
    handle_asset_request(std::move(path), std::move(respond), &get_asset_binary);
}

}  // namespace kestrune::asset
