#include "support/local_tls_server.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>

#include "tls_material.h"

namespace kestrune::test {
namespace {

// cpp-httplib's default socket option is SO_REUSEPORT, which lets a second server bind a port
// that another already listens on: servers of tests running side by side would then answer
// each other's requests. Plain SO_REUSEADDR keeps each port to one server.
void bind_exclusively(socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace

LocalTlsServer::LocalTlsServer(std::string_view folder) : tls_(std::make_unique<fake_client::TlsMaterial>()) {
    fake_client::TlsMaterial& tls = *tls_;
    if (!fake_client::make_tls_material(true, {}, tls)) throw std::runtime_error("cannot make certificates");
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(folder) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder");
    dir_ = pattern;
    ca_file_ = dir_ / "root.pem";
    std::ofstream(ca_file_, std::ios::binary) << tls.root_pem;
    server_ = std::make_unique<httplib::SSLServer>(tls.leaf, tls.leaf_key);
    server_->set_socket_options(bind_exclusively);
}

LocalTlsServer::~LocalTlsServer() {
    stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void LocalTlsServer::start() {
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot listen");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop before the loop runs would be lost, and stop() would wait for ever.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void LocalTlsServer::stop() {
    if (!thread_.joinable()) return;
    server_->stop();
    thread_.join();
}

std::string LocalTlsServer::url(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

}  // namespace kestrune::test
