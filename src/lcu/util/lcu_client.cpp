#include "lcu/util/lcu_client.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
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

Result<std::unique_ptr<net::HttpsClient>> build_lcu_client() {
    net::HttpsClientOptions options;
    options.root_ca_pem = TRY(load_root_ca());
    // The chain proves the peer; the client's own leaf may not name 127.0.0.1, and every
    // request goes to 127.0.0.1 only.
    options.verify_host = false;
    options.connect_timeout_ms = kTotalTimeoutMs;  // the total alone bounds the connect
    options.total_timeout_ms = kTotalTimeoutMs;
    options.max_body_bytes = kMaxBodyBytes;
    options.max_idle_connections = kMaxIdleConnections;
    auto client = net::HttpsClient::create(std::move(options));
    if (!client) return fail("无法创建游戏客户端连接");
    return client;
}

std::mutex g_client_mutex;
std::shared_ptr<const net::HttpsClient> LCU_CLIENT;
}  // namespace

Result<std::shared_ptr<const net::HttpsClient>> lcu_client() {
    std::lock_guard lock(g_client_mutex);
    if (!LCU_CLIENT) {
        LCU_CLIENT = TRY(build_lcu_client());
    }
    return LCU_CLIENT;
}

void reset_lcu_client_for_testing() {
    std::lock_guard lock(g_client_mutex);
    LCU_CLIENT.reset();
}

}  // namespace kestrune::lcu::util
