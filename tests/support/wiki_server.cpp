/*
 * Serves pages from a map keyed by path over the local TLS server, and sets environment variables
 * for a scope. The constructor registers one catch-all GET handler and starts listening, so pages
 * can be added or replaced while requests are being served. The map is shared between the test's
 * thread and the handler under a mutex, and the request counter is atomic.
 */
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

#include "support/local_tls_server.h"

namespace kestrune::test {
struct WikiServer::Impl {
    LocalTlsServer http{"kestrune-wiki"};
    std::mutex mutex;
    std::map<std::string, WikiPage, std::less<>> pages;
    std::atomic<int> requests{0};
};

WikiServer::WikiServer() : impl_(std::make_unique<Impl>()) {
    impl_->http.server().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        // Counted before the lookup, so requests answered with 404 are included.
        ++impl_->requests;
        WikiPage page;
        {
            std::lock_guard lock(impl_->mutex);
            // httplib leaves the query out of req.path, so a page answers whatever query follows
            // its path.
            auto it = impl_->pages.find(req.path);
            if (it == impl_->pages.end()) {
                res.status = 404;
                res.set_content("<html><body>no such page</body></html>", "text/html");
                return;
            }
            // Copied so that the lock is free during the delay below: a slow page holds up neither
            // set_page nor other requests.
            page = it->second;
        }
        if (page.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(page.delay_ms));
        res.status = page.status;
        if (!page.location.empty()) res.set_header("Location", page.location);
        // The body is assigned directly because set_content would also set a Content-Type, and a
        // page may ask for none.
        res.body = page.body;
        if (page.content_type) res.set_header("Content-Type", *page.content_type);
    });
    impl_->http.start();
}

// Stopped here, while the pages its handler reads are still there.
WikiServer::~WikiServer() { impl_->http.stop(); }

void WikiServer::set_page(std::string_view path, WikiPage page) {
    std::lock_guard lock(impl_->mutex);
    impl_->pages.insert_or_assign(std::string(path), std::move(page));
}

std::string WikiServer::url(std::string_view path) const { return impl_->http.url(path); }

const std::filesystem::path& WikiServer::ca_file() const { return impl_->http.ca_file(); }

int WikiServer::requests() const { return impl_->requests; }

// Only the pointer to the name is kept, so the name must outlive this object. The old value is
// copied, as setenv may invalidate what getenv returned.
ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
}

// A variable that was unset before is removed, not left behind as an empty one.
ScopedEnv::~ScopedEnv() {
    if (old_)
        ::setenv(name_, old_->c_str(), 1);
    else
        ::unsetenv(name_);
}

}  // namespace kestrune::test
