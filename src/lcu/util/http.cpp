#include "lcu/util/http.h"

#include "core/log.h"
#include "lcu/util/auth.h"
#include "lcu/util/lcu_client.h"

namespace kestrune::lcu::util {
namespace {

constexpr const char* kLogTarget = "kestrune_app_lib::lcu::util::http";
constexpr int kMaxAttempts = 2;

using net::HttpsMethod;
using net::HttpsResponse;

struct Helper {
    HttpsMethod method;
    const char* log_line;      // nullptr: none
    bool any_2xx;              // else exactly 200
    const char* body_failure;  // the text when the body of a success cannot be read
    const char* final_text;    // after two failed attempts
};

constexpr Helper kGet{HttpsMethod::Get, "LCU GET URL: {}", false, "反序列化失败: {}", "请求失败或认证失效"};
constexpr Helper kImage{HttpsMethod::Get, "LCU GET Binary URL: {}", false, "读取图片失败: {}",
                        "图片二进制请求失败或认证失效"};
constexpr Helper kPost{HttpsMethod::Post, nullptr, true, "反序列化失败: {}", "POST请求失败或认证失效"};
constexpr Helper kPatch{HttpsMethod::Patch, nullptr, true, "反序列化失败: {}", "PATCH请求失败或认证失效"};

// The request as the client wants it: Basic authentication as "riot", JSON bodies.
net::HttpsRequest request_for(const Helper& helper, const LcuAuth& auth, std::string_view path) {
    net::HttpsRequest req{.url = build_url(auth, path), .headers = {}, .method = helper.method};
    if (helper.method != HttpsMethod::Get) req.headers.emplace_back("Content-Type: application/json");
    req.credentials = net::BasicCredentials{.user = "riot", .password = auth.token};
    return req;
}

// Why the body of a success could not be read.
std::string body_error(const HttpsResponse& res) {
    return res.body_over_cap ? fmt::format("the answer is larger than {} MiB", kMaxBodyBytes >> 20) : res.error;
}

// The shared attempt loop: the complete answer with a success status, or the error text.
Result<HttpsResponse> request(const Helper& helper, std::string_view path, const Result<std::string>* body,
                              std::stop_token stop) {
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        const auto auth = TRY(get_auth());
        const auto client = TRY(lcu_client());
        net::HttpsRequest req = request_for(helper, auth, path);
        if (helper.log_line) KLOG_INFO(kLogTarget, fmt::runtime(helper.log_line), req.url);
        if (body && !body->has_value()) {
            (void)refresh_auth();
            continue;
        }
        if (body) req.body = **body;

        HttpsResponse res = client->perform(req, stop);
        // A stopped task wants no answer at all: no refresh, no second attempt.
        if (res.outcome == HttpsResponse::Outcome::Stopped) return fail(helper.final_text);
        const bool success = helper.any_2xx ? res.status >= 200 && res.status <= 299 : res.status == 200;
        if (success && res.outcome == HttpsResponse::Outcome::Complete) return res;
        if (success && res.outcome == HttpsResponse::Outcome::BodyBroken)
            return fail(fmt::format(fmt::runtime(helper.body_failure), body_error(res)));
        (void)refresh_auth();
    }
    return fail(helper.final_text);
}

// Visible ASCII and tabs only, as a header value must be to be read as text.
bool usable_header_value(std::string_view v) {
    for (const char ch : v) {
        const auto c = static_cast<unsigned char>(ch);
        if (c != '\t' && (c < 0x20 || c > 0x7E)) return false;
    }
    return true;
}

}  // namespace

Result<std::string> lcu_get_body(std::string_view path, std::stop_token stop) {
    auto res = TRY(request(kGet, path, nullptr, std::move(stop)));
    return std::move(res.body);
}

// Any 2xx answer is a success whatever its body: the client answers actions with 204 and
// no body, which is no reason to report a failed action.
Result<void> lcu_post(std::string_view path, Result<std::string> json_body, std::stop_token stop) {
    TRY_VOID(request(kPost, path, &json_body, std::move(stop)));
    return ok();
}

Result<void> lcu_patch(std::string_view path, Result<std::string> json_body, std::stop_token stop) {
    TRY_VOID(request(kPatch, path, &json_body, std::move(stop)));
    return ok();
}

Result<LcuImage> fetch_lcu_image_binary(std::string_view path, std::stop_token stop) {
    const auto res = TRY(request(kImage, path, nullptr, std::move(stop)));
    LcuImage image;
    image.bytes.assign(res.body.begin(), res.body.end());
    const auto& type = res.content_type;
    image.content_type = type && usable_header_value(*type) ? *type : "image/png";
    return image;
}

}  // namespace kestrune::lcu::util
