#include "support/wiki_server.h"

#include <httplib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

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

struct WikiServer::Impl {
    fake_client::TlsMaterial tls;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port = 0;
    std::filesystem::path dir, ca_file;
    std::mutex mutex;
    std::map<std::string, WikiPage, std::less<>> pages;
    std::atomic<int> requests{0};
};

WikiServer::WikiServer() : impl_(std::make_unique<Impl>()) {
    auto& d = *impl_;
    if (!fake_client::make_tls_material(true, d.tls)) throw std::runtime_error("cannot make certificates");
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrune-wiki-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder");
    d.dir = pattern;
    d.ca_file = d.dir / "root.pem";
    std::ofstream(d.ca_file, std::ios::binary) << d.tls.root_pem;

    d.server = std::make_unique<httplib::SSLServer>(d.tls.leaf, d.tls.leaf_key);
    d.server->set_socket_options(bind_exclusively);
    d.server->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        ++impl_->requests;
        WikiPage page;
        {
            std::lock_guard lock(impl_->mutex);
            auto it = impl_->pages.find(req.path);
            if (it == impl_->pages.end()) {
                res.status = 404;
                res.set_content("<html><body>no such page</body></html>", "text/html");
                return;
            }
            page = it->second;
        }
        if (page.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(page.delay_ms));
        res.status = page.status;
        if (!page.location.empty()) res.set_header("Location", page.location);
        res.body = page.body;
        if (page.content_type) res.set_header("Content-Type", *page.content_type);
    });
    d.port = d.server->bind_to_any_port("127.0.0.1");
    if (d.port <= 0) throw std::runtime_error("cannot listen");
    d.thread = std::thread([this] { impl_->server->listen_after_bind(); });
    // A stop before the loop runs would be lost, and the destructor would wait for ever.
    while (!d.server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

WikiServer::~WikiServer() {
    impl_->server->stop();
    impl_->thread.join();
    std::error_code ec;
    std::filesystem::remove_all(impl_->dir, ec);
}

void WikiServer::set_page(std::string_view path, WikiPage page) {
    std::lock_guard lock(impl_->mutex);
    impl_->pages.insert_or_assign(std::string(path), std::move(page));
}

std::string WikiServer::url(std::string_view path) const {
    return "https://127.0.0.1:" + std::to_string(impl_->port) + std::string(path);
}

const std::filesystem::path& WikiServer::ca_file() const { return impl_->ca_file; }

int WikiServer::requests() const { return impl_->requests; }

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (old_)
        ::setenv(name_, old_->c_str(), 1);
    else
        ::unsetenv(name_);
}

}  // namespace kestrune::test
