#include "lcu/util/lcu_client.h"

#include <curl/curl.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include <fmt/format.h>

#include "lcu/util/root_ca.h"

namespace kestrune::lcu::util {
namespace {

constexpr long kTotalTimeoutMs = 50'000;
constexpr const char* kCaFileVariable = "KESTRUNE_LCU_CA_FILE";
// Idle connections kept for reuse; curl's default (a few per transfer handle) would close
// the connections of concurrent callers as soon as they are done.
constexpr long kMaxIdleConnections = 32;

// True when the PEM text holds at least one certificate OpenSSL can read.
bool holds_certificate(std::string_view pem) {
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (bio == nullptr) return false;
    X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    const bool ok = cert != nullptr;
    X509_free(cert);
    BIO_free(bio);
    return ok;
}

Result<std::string> load_root_ca() {
    const char* path = std::getenv(kCaFileVariable);
    if (path == nullptr || *path == '\0') return std::string(builtin_root_ca_pem());
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(fmt::format("无法读取游戏客户端根证书 {}: {}", path, std::strerror(errno)));
    std::ostringstream text;
    text << in.rdbuf();
    std::string pem = std::move(text).str();
    if (!holds_certificate(pem)) return fail(fmt::format("游戏客户端根证书无效: {}", path));
    return pem;
}

// Per-transfer state the callbacks write into.
struct Transfer {
    HttpResponse response;
    bool head_done = false;  // the blank line after a final (non-1xx) status arrived
    long head_status = 0;
    bool too_large = false;  // the body passed kMaxBodyBytes and the transfer was ended
    std::stop_token stop;
};

// No answer body is buffered beyond this: well above the largest real document (a full
// match-history page, the item list) or image, and a bound on what a misbehaving peer can
// make the process hold.
constexpr size_t kMaxBodyBytes = size_t{32} << 20;

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    auto& body = t.response.body;
    const size_t n = size * count;
    if (n > kMaxBodyBytes - body.size()) {
        t.too_large = true;
        return CURL_WRITEFUNC_ERROR;
    }
    // Capacities are powers of two up to the cap (itself one), so the buffer never outgrows
    // the cap and a growth step holds at most half the cap besides it.
    if (body.size() + n > body.capacity())
        body.reserve(std::min(std::bit_ceil(std::max(body.size() + n, size_t{64} << 10)), kMaxBodyBytes));
    body.append(data, n);
    return n;
}

std::string_view trim_ows(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool iequals_prefix(std::string_view line, std::string_view prefix) {
    if (line.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != prefix[i]) return false;
    return true;
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A new answer head (after a 1xx one, say): forget what the earlier one said.
        t.response.content_type.reset();
        t.head_done = false;
        const auto space = line.find(' ');
        t.head_status = space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
    } else if (line == "\r\n" || line == "\n") {
        if (t.head_status >= 200) t.head_done = true;
    } else if (iequals_prefix(line, "content-type:") && !t.response.content_type) {
        t.response.content_type = std::string(trim_ows(line.substr(13)));
    }
    return size * count;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->stop.stop_requested() ? 1 : 0;
}

}  // namespace

struct LcuClient::Shared {
    CURLSH* share = nullptr;
    std::string root_ca_pem;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

    ~Shared() {
        if (share) curl_share_cleanup(share);
    }
};

namespace {

void share_lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<LcuClient::Shared*>(user)->locks[static_cast<size_t>(data)].lock();
}

void share_unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<LcuClient::Shared*>(user)->locks[static_cast<size_t>(data)].unlock();
}

}  // namespace

LcuClient::LcuClient(std::unique_ptr<Shared> shared) : shared_(std::move(shared)) {}
LcuClient::~LcuClient() = default;

Result<std::unique_ptr<LcuClient>> build_lcu_client() {
    static std::once_flag global_init;
    std::call_once(global_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    auto shared = std::make_unique<LcuClient::Shared>();
    auto pem = load_root_ca();
    if (!pem) return fail(std::move(pem).error());
    shared->root_ca_pem = std::move(*pem);
    shared->share = curl_share_init();
    if (shared->share == nullptr) return fail("无法创建游戏客户端连接");
    curl_share_setopt(shared->share, CURLSHOPT_USERDATA, shared.get());
    curl_share_setopt(shared->share, CURLSHOPT_LOCKFUNC, share_lock);
    curl_share_setopt(shared->share, CURLSHOPT_UNLOCKFUNC, share_unlock);
    curl_share_setopt(shared->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(shared->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(shared->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    return std::unique_ptr<LcuClient>(new LcuClient(std::move(shared)));
}

HttpResponse LcuClient::perform(const HttpRequest& request, std::stop_token stop) const {
    Transfer t;
    t.stop = stop;
    CURL* easy = curl_easy_init();
    CURLM* multi = curl_multi_init();
    if (easy == nullptr || multi == nullptr) {
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        t.response.error = "无法创建请求";
        return std::move(t.response);
    }
    char error_buffer[CURL_ERROR_SIZE] = {};
    curl_blob ca{shared_->root_ca_pem.data(), shared_->root_ca_pem.size(), CURL_BLOB_NOCOPY};

    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(easy, CURLOPT_SHARE, shared_->share);
    curl_easy_setopt(easy, CURLOPT_MAXCONNECTS, kMaxIdleConnections);
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, kMaxIdleConnections);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, kTotalTimeoutMs);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");  // and no proxy from the environment either
    // The chain proves the peer; the client's own leaf may not name 127.0.0.1, and every
    // request goes to 127.0.0.1 only. Only the given root is trusted, never the system's.
    curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &ca);
    curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
    if (request.auth) {
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(easy, CURLOPT_USERNAME, "riot");
        curl_easy_setopt(easy, CURLOPT_PASSWORD, request.auth->token.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);

    curl_slist* headers = nullptr;
    if (request.method != Method::Get) {
        headers = curl_slist_append(headers, "Content-Type: application/json");
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        if (request.method == Method::Patch) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PATCH");
    }

    CURLcode result = CURLE_OK;
    bool stopped = stop.stop_requested();
    if (!stopped) {
        curl_multi_add_handle(multi, easy);
        {
            // Wakes the poll below the moment the task is stopped.
            std::stop_callback wake(stop, [multi] { curl_multi_wakeup(multi); });
            for (;;) {
                int running = 0;
                if (curl_multi_perform(multi, &running) != CURLM_OK) {
                    result = CURLE_FAILED_INIT;
                    break;
                }
                if (running == 0) {
                    int left = 0;
                    while (CURLMsg* msg = curl_multi_info_read(multi, &left))
                        if (msg->msg == CURLMSG_DONE) result = msg->data.result;
                    break;
                }
                if (stop.stop_requested()) {
                    stopped = true;
                    break;
                }
                curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
            }
        }
        curl_multi_remove_handle(multi, easy);
    }
    if (result == CURLE_ABORTED_BY_CALLBACK) stopped = true;

    auto& r = t.response;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
    curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &r.connections_opened);
    if (stopped) {
        r.outcome = HttpResponse::Outcome::Stopped;
        r.error = "请求已取消";
    } else if (result == CURLE_OK) {
        r.outcome = HttpResponse::Outcome::Complete;
    } else if (t.too_large) {
        r.outcome = HttpResponse::Outcome::BodyBroken;
        r.error = fmt::format("the answer is larger than {} MiB", kMaxBodyBytes >> 20);
        r.body.clear();
        r.body.shrink_to_fit();
    } else {
        r.outcome = t.head_done ? HttpResponse::Outcome::BodyBroken : HttpResponse::Outcome::NoAnswer;
        r.error = error_buffer[0] != '\0' ? std::string(error_buffer) : curl_easy_strerror(result);
    }
    if (!t.head_done && r.outcome != HttpResponse::Outcome::Complete) r.status = 0;

    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    curl_multi_cleanup(multi);
    return std::move(t.response);
}

namespace {
std::mutex g_client_mutex;
std::unique_ptr<LcuClient> LCU_CLIENT;
}  // namespace

Result<const LcuClient*> lcu_client() {
    std::lock_guard lock(g_client_mutex);
    if (!LCU_CLIENT) {
        auto built = build_lcu_client();
        if (!built) return fail(std::move(built).error());
        LCU_CLIENT = std::move(*built);
    }
    return LCU_CLIENT.get();
}

void reset_lcu_client_for_testing() {
    std::lock_guard lock(g_client_mutex);
    LCU_CLIENT.reset();
}

}  // namespace kestrune::lcu::util
