#include "net/https_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include <fmt/format.h>

namespace kestrune::net {
namespace {

constexpr std::size_t kMaxUrlInText = 512;  // longer addresses are cut in texts

// Per-transfer state the callbacks write into.
struct Transfer {
    HttpsResponse response;
    const HttpsClientOptions* options = nullptr;
    const ProgressFn* progress = nullptr;
    std::stop_token stop;
    long head_status = 0;
    bool head_has_location = false;
    bool head_done = false;  // a final answer's head has fully arrived
    bool over_cap = false;
    curl_off_t reported = -1;
    std::optional<std::size_t> announced;  // the final answer's Content-Length
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    auto& body = t.response.body;
    const size_t cap = t.options->max_body_bytes;
    const size_t n = size * count;
    if (n > cap - body.size()) {
        t.over_cap = true;
        return 0;  // aborts the transfer with a write error
    }
    // An announced length within the cap is taken at once. Otherwise capacities are powers
    // of two or the cap itself, so the buffer never outgrows the cap and a growth step holds
    // at most the cap besides the old buffer.
    if (body.empty() && t.announced && *t.announced <= cap && *t.announced >= n) body.reserve(*t.announced);
    if (body.size() + n > body.capacity())
        body.reserve(std::min(std::bit_ceil(std::max(body.size() + n, size_t{64} << 10)), cap));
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
        // A new answer head (after a 1xx or a followed redirect): only the last one counts.
        t.response.content_type.reset();
        t.announced.reset();
        t.head_done = false;
        t.head_has_location = false;
        const auto space = line.find(' ');
        t.head_status = space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1, 3)).c_str());
    } else if (line == "\r\n" || line == "\n") {
        const bool followed = t.options->max_redirects > 0 && t.head_status / 100 == 3 && t.head_has_location;
        t.head_done = t.head_status >= 200 && !followed;
    } else if (iequals_prefix(line, "location:")) {
        t.head_has_location = true;
    } else if (iequals_prefix(line, "content-type:") && !t.response.content_type) {
        t.response.content_type = std::string(trim_ows(line.substr(13)));
    } else if (iequals_prefix(line, "content-length:")) {
        const std::string_view value = trim_ows(line.substr(15));
        std::size_t length = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
        if (ec == std::errc() && end == value.data() + value.size()) t.announced = length;
    }
    return size * count;
}

int on_progress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(user);
    if (t.stop.stop_requested()) return 1;
    if (t.progress != nullptr && *t.progress && t.head_done && dlnow != t.reported) {
        t.reported = dlnow;
        std::optional<std::uint64_t> total;
        if (dltotal > 0) total = static_cast<std::uint64_t>(dltotal);
        (*t.progress)(static_cast<std::uint64_t>(dlnow), total);
    }
    return 0;
}

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using ParsedUrl = std::unique_ptr<CURLU, UrlDeleter>;

// Nothing is sent unless the address is an https URL curl can read; the transfer then
// takes the parsed address as it is instead of reading the text again.
Result<ParsedUrl> check_url(const std::string& url) {
    ParsedUrl parsed(curl_url());
    if (parsed == nullptr) return fail("out of memory");
    const CURLUcode rc = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
    if (rc != CURLUE_OK) return fail(curl_url_strerror(rc));
    char* part = nullptr;
    const bool https = curl_url_get(parsed.get(), CURLUPART_SCHEME, &part, 0) == CURLUE_OK && part != nullptr &&
                       std::string_view(part) == "https";
    curl_free(part);
    if (!https) return fail("URL scheme is not allowed");
    return parsed;
}

}  // namespace

struct HttpsClient::Shared {
    HttpsClientOptions options;
    CURLSH* share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

    ~Shared() {
        if (share) curl_share_cleanup(share);
    }
};

namespace {

void share_lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<HttpsClient::Shared*>(user)->locks[static_cast<size_t>(data)].lock();
}

void share_unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<HttpsClient::Shared*>(user)->locks[static_cast<size_t>(data)].unlock();
}

}  // namespace

HttpsClient::HttpsClient(std::unique_ptr<Shared> shared) : shared_(std::move(shared)) {}
HttpsClient::~HttpsClient() = default;

Result<std::unique_ptr<HttpsClient>> HttpsClient::create(HttpsClientOptions options) {
    static std::once_flag global_init;
    std::call_once(global_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    auto shared = std::make_unique<Shared>();
    shared->options = std::move(options);
    shared->share = curl_share_init();
    if (shared->share == nullptr) return fail("builder error: cannot create a connection share");
    curl_share_setopt(shared->share, CURLSHOPT_USERDATA, shared.get());
    curl_share_setopt(shared->share, CURLSHOPT_LOCKFUNC, share_lock);
    curl_share_setopt(shared->share, CURLSHOPT_UNLOCKFUNC, share_unlock);
    curl_share_setopt(shared->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(shared->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(shared->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    return std::unique_ptr<HttpsClient>(new HttpsClient(std::move(shared)));
}

namespace {

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

// The transfer handles of one thread, reused by its next request: making a fresh easy and
// multi handle (the multi's wake-up socket pair included) costs more than a request over a
// kept-alive loopback connection. Between transfers a handle holds no option and no share,
// so a client may go away while threads keep their handles.
struct ThreadHandles {
    EasyHandle easy;
    MultiHandle multi;
    bool busy = false;  // a transfer runs on them (a callback may start another one)
};

thread_local ThreadHandles t_handles;

// The handles of one transfer: the thread's own, or fresh ones while the thread's are busy.
// Handing them back forgets every option (pointers into the transfer among them) and the share.
class HandleLease {
public:
    HandleLease() : used_(t_handles.busy ? &spare_ : &t_handles) {
        if (!used_->easy) used_->easy.reset(curl_easy_init());
        if (!used_->multi) used_->multi.reset(curl_multi_init());
        if (ok()) used_->busy = true;
    }
    ~HandleLease() {
        if (!used_->busy) return;
        curl_easy_reset(easy());
        curl_easy_setopt(easy(), CURLOPT_SHARE, nullptr);
        used_->busy = false;
    }
    HandleLease(const HandleLease&) = delete;
    HandleLease& operator=(const HandleLease&) = delete;

    [[nodiscard]] bool ok() const { return used_->easy && used_->multi; }
    [[nodiscard]] CURL* easy() const { return used_->easy.get(); }
    [[nodiscard]] CURLM* multi() const { return used_->multi.get(); }

private:
    ThreadHandles spare_;
    ThreadHandles* used_;
};

// The easy handle is part of the multi handle's work for the lifetime of this value.
class MultiMembership {
public:
    MultiMembership(CURLM* multi, CURL* easy) : multi_(multi), easy_(easy) { curl_multi_add_handle(multi_, easy_); }
    ~MultiMembership() { curl_multi_remove_handle(multi_, easy_); }
    MultiMembership(const MultiMembership&) = delete;
    MultiMembership& operator=(const MultiMembership&) = delete;

private:
    CURLM* multi_;
    CURL* easy_;
};

// What curl reads from while the transfer runs, so it outlives the handles' options.
struct TransferInputs {
    char error_buffer[CURL_ERROR_SIZE] = {};
    curl_blob ca{};
    HeaderList headers;
};

// The client's own options: its share, limits and root of trust.
void configure_client(CURL* easy, CURLM* multi, const HttpsClient::Shared& shared, TransferInputs& in) {
    const HttpsClientOptions& options = shared.options;
    curl_easy_setopt(easy, CURLOPT_SHARE, shared.share);
    if (options.max_idle_connections > 0) {
        curl_easy_setopt(easy, CURLOPT_MAXCONNECTS, options.max_idle_connections);
        curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, options.max_idle_connections);
    }
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_PROXY, "");  // and no proxy from the environment either
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, options.connect_timeout_ms);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, options.total_timeout_ms);
    if (options.low_speed_seconds > 0) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, std::max(options.low_speed_bytes, 1L));
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, options.low_speed_seconds);
    }
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_body_bytes));
    if (options.max_redirects > 0) {
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, options.max_redirects);
    }
    if (options.root_ca_pem) {
        // Only the given root is trusted, never the system's as well.
        in.ca =
            curl_blob{const_cast<char*>(options.root_ca_pem->data()), options.root_ca_pem->size(), CURL_BLOB_NOCOPY};
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &in.ca);
        curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, options.verify_host ? 2L : 0L);
}

// The request's address, credentials, headers and body, and the callbacks that fill `t`.
void configure_request(CURL* easy, const HttpsRequest& request, HttpsMethod method, CURLU* url, Transfer& t,
                       TransferInputs& in) {
    curl_easy_setopt(easy, CURLOPT_CURLU, url);
    if (request.credentials) {
        curl_easy_setopt(easy, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(easy, CURLOPT_USERNAME, request.credentials->user.c_str());
        curl_easy_setopt(easy, CURLOPT_PASSWORD, request.credentials->password.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, in.error_buffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &t);

    // curl_slist_append gives the list's head, or null with the list untouched.
    const auto append = [&in](const char* line) {
        if (curl_slist* head = curl_slist_append(in.headers.get(), line)) {
            (void)in.headers.release();
            in.headers.reset(head);
        }
    };
    for (const auto& h : t.options->default_headers) append(h.c_str());
    for (const auto& h : request.headers) append(h.c_str());
    if (method != HttpsMethod::Get) {
        append("Expect:");  // the body goes at once, unasked
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.empty() ? "" : request.body.data());
        if (method == HttpsMethod::Patch) curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PATCH");
    }
    if (in.headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, in.headers.get());
}

struct RunEnd {
    CURLcode result = CURLE_OK;
    bool stopped = false;
};

// Drives the transfer until it ends or `stop` fires.
RunEnd run(CURL* easy, CURLM* multi, const std::stop_token& stop) {
    RunEnd end;
    if (stop.stop_requested()) {
        end.stopped = true;
        return end;
    }
    const MultiMembership member(multi, easy);
    // Wakes the poll below the moment the task is stopped.
    const std::stop_callback wake(stop, [multi] { curl_multi_wakeup(multi); });
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            end.result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left))
                if (msg->msg == CURLMSG_DONE) end.result = msg->data.result;
            break;
        }
        if (stop.stop_requested()) {
            end.stopped = true;
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    if (end.result == CURLE_ABORTED_BY_CALLBACK) end.stopped = true;
    return end;
}

// Gives the response its outcome, status and error from how the run ended.
void classify(Transfer& t, CURL* easy, RunEnd end, const char* error_buffer) {
    using Outcome = HttpsResponse::Outcome;
    const HttpsClientOptions& options = *t.options;
    auto& r = t.response;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
    if (end.stopped) {
        r.outcome = Outcome::Stopped;
        r.error = "the transfer was stopped";
    } else if (end.result == CURLE_OK) {
        r.outcome = Outcome::Complete;
    } else if (t.over_cap || end.result == CURLE_FILESIZE_EXCEEDED) {
        r.outcome = Outcome::BodyBroken;
        r.body_over_cap = true;
        r.error = fmt::format("the response body exceeds {} bytes", options.max_body_bytes);
    } else if (end.result == CURLE_TOO_MANY_REDIRECTS || end.result == CURLE_UNSUPPORTED_PROTOCOL) {
        // The address itself was checked before, so an unsupported scheme came from a redirect.
        r.outcome = Outcome::BadRedirect;
        r.error = end.result == CURLE_TOO_MANY_REDIRECTS
                      ? fmt::format("too many redirects (more than {})", options.max_redirects)
                      : "redirect to a scheme other than https";
    } else {
        r.outcome = t.head_done ? Outcome::BodyBroken : Outcome::NoAnswer;
        r.error = error_buffer[0] != '\0' ? std::string(error_buffer) : curl_easy_strerror(end.result);
    }
    if (r.outcome != Outcome::Complete) {
        r.body.clear();
        r.body.shrink_to_fit();
        // An announced length over the cap ends the transfer inside the head, after its status.
        if (!t.head_done && !r.body_over_cap) r.status = 0;
    }
}

HttpsResponse transfer(const HttpsClient::Shared& shared, const HttpsRequest& request, HttpsMethod method,
                       std::stop_token stop, const ProgressFn& progress) {
    Transfer t;
    t.options = &shared.options;
    t.progress = &progress;
    t.stop = stop;
    auto url = check_url(request.url);
    if (!url) {
        t.response.outcome = HttpsResponse::Outcome::BadRequest;
        t.response.error = std::move(url).error();
        return std::move(t.response);
    }
    TransferInputs inputs;
    const HandleLease handles;  // handed back (and reset) before the inputs go
    if (!handles.ok()) {
        t.response.outcome = HttpsResponse::Outcome::BadRequest;
        t.response.error = "cannot create a transfer";
        return std::move(t.response);
    }
    configure_client(handles.easy(), handles.multi(), shared, inputs);
    configure_request(handles.easy(), request, method, url->get(), t, inputs);
    classify(t, handles.easy(), run(handles.easy(), handles.multi(), stop), inputs.error_buffer);
    return std::move(t.response);
}

}  // namespace

HttpsResponse HttpsClient::perform_as_get(const HttpsRequest& request, std::stop_token stop,
                                          const ProgressFn& progress) const {
    return transfer(*shared_, request, HttpsMethod::Get, std::move(stop), progress);
}

HttpsResponse HttpsClient::perform(const HttpsRequest& request, std::stop_token stop,
                                   const ProgressFn& progress) const {
    return transfer(*shared_, request, request.method, std::move(stop), progress);
}

std::string redacted_url(std::string_view url) {
    std::string out;
    const auto scheme_end = url.find("://");
    if (scheme_end != std::string_view::npos) {
        const auto authority_start = scheme_end + 3;
        auto authority_end = url.find_first_of("/?#", authority_start);
        if (authority_end == std::string_view::npos) authority_end = url.size();
        const auto at = url.substr(authority_start, authority_end - authority_start).rfind('@');
        out.append(url.substr(0, authority_start));
        if (at != std::string_view::npos)
            url.remove_prefix(authority_start + at + 1);
        else
            url.remove_prefix(authority_start);
    }
    out.append(url);
    if (out.size() > kMaxUrlInText) {
        out.resize(kMaxUrlInText);
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80) out.pop_back();
        if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
        out += "…";
    }
    return out;
}

}  // namespace kestrune::net
