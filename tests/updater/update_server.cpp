/*
 * Serves files from a map over the local TLS server, with optional delay, slow delivery or a stall
 * part-way, and makes signatures by running the minisign program. The single GET handler logs each
 * request and copies the file under the mutex, then answers without holding it. The waits in the
 * handler watch a stop flag, which the destructor raises before it stops the server, because
 * stopping waits for the serving thread.
 */
#include "update_server.h"

#include <httplib.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/local_tls_server.h"

namespace kestrune::test {
struct UpdateServer::Impl {
    LocalTlsServer http{"kestrune-update"};
    mutable std::mutex mutex;
    std::map<std::string, ServedFile, std::less<>> files;
    std::vector<SeenRequest> seen;
    std::atomic<bool> stopping{false};
};

UpdateServer::UpdateServer() : impl_(std::make_unique<Impl>()) {
    impl_->http.server().Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        ServedFile file;
        {
            std::lock_guard lock(impl_->mutex);
            std::string query;
            // Rebuilt from httplib's parsed parameters, which are decoded and sorted by name: a
            // request with b=2&a=1 is recorded as a=1&b=2.
            for (const auto& [k, v] : req.params) query += (query.empty() ? "" : "&") + k + "=" + v;
            // Logged before the lookup, so requests answered with 404 are recorded too. A missing
            // header gives an empty string.
            impl_->seen.push_back({req.path, query, req.get_header_value("X-AccessKey")});
            auto it = impl_->files.find(req.path);
            if (it == impl_->files.end()) {
                res.status = 404;
                return;
            }
            file = it->second;
        }
        // Waits in slices of 10 ms so that a shutdown cuts a long delay short.
        for (int waited = 0; waited < file.delay_ms && !impl_->stopping; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        res.status = file.status;
        if (file.trickle > 0) {
            // A tenth of the rate every 100 ms.
            auto body = std::make_shared<std::string>(std::move(file.body));
            // The trickle is in bytes per second and split into ten pieces. At least one byte is
            // sent each time: a trickle of 5 would otherwise divide to 0 and never make progress.
            const std::size_t step = std::max<std::size_t>(file.trickle / 10, 1);
            // httplib calls the provider again with a growing offset until the declared size is
            // reached, after this handler has returned. The lambda therefore shares ownership of
            // the body.
            res.set_content_provider(body->size(), "application/octet-stream",
                                     [this, body, step](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         for (int waited = 0; waited < 100 && !impl_->stopping; waited += 10)
                                             std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                         if (impl_->stopping) return false;
                                         // The last piece may be shorter: with a body of 250 bytes
                                         // and a step of 100, the writes are 100, 100 and 50.
                                         return sink.write(body->data() + offset,
                                                           std::min(step, body->size() - offset));
                                     });
            // A trickle takes precedence, so stall_after has no effect on such a file.
            return;
        }
        if (file.stall_after == 0) {
            res.set_content(file.body, "application/octet-stream");
            return;
        }
        auto body = std::make_shared<std::string>(std::move(file.body));
        const std::size_t first = file.stall_after;
        // The full size is announced although only the first part is sent. With stall_after at
        // 1000, the call at offset 0 writes 1000 bytes and the call at offset 1000 waits until
        // shutdown, then returns false to break off the answer.
        res.set_content_provider(body->size(), "application/octet-stream",
                                 [this, body, first](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset < first) return sink.write(body->data(), first);
                                     while (!impl_->stopping)
                                         std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                     return false;
                                 });
    });
    impl_->http.start();
}

UpdateServer::~UpdateServer() {
    impl_->stopping = true;  // ends the delays and stalls of answers still being served
    impl_->http.stop();
}

void UpdateServer::serve(std::string_view path, ServedFile file) {
    std::lock_guard lock(impl_->mutex);
    impl_->files.insert_or_assign(std::string(path), std::move(file));
}

std::string UpdateServer::url(std::string_view path) const { return impl_->http.url(path); }

const std::filesystem::path& UpdateServer::ca_file() const { return impl_->http.ca_file(); }

// Returns a copy made under the lock, as the handler may be adding entries at the same time.
std::vector<SeenRequest> UpdateServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->seen;
}

namespace {

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Input comes from /dev/null so that a prompt cannot block the test. Output is discarded, and any
// non-zero status throws.
void run(const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1 </dev/null").c_str()) != 0)
        throw std::runtime_error("minisign failed: " + command);
}

}  // namespace

// The key pair is made without a password, so that sign can run unattended. The paths stand in
// single quotes for the shell, so the folder's name must not contain one.
MinisignKey::MinisignKey(const std::filesystem::path& dir) : dir_(dir) {
    std::filesystem::create_directories(dir_);
    run("minisign -G -W -f -p '" + (dir_ / "key.pub").string() + "' -s '" + (dir_ / "key.sec").string() + "'");
}

// Encodes the whole key.pub file, comment line included, not just the key text inside it.
std::string MinisignKey::public_key_base64() const { return base64(read_file(dir_ / "key.pub")); }

// Each call overwrites the same two files in the key's folder, so calls on one key must not
// overlap. The comment is put in single quotes for the shell and must not contain any itself.
std::string MinisignKey::sign(std::string_view data, Form form, std::string_view trusted_comment) const {
    const auto file = dir_ / "package";
    const auto sig = dir_ / "package.sig";
    // The temporary stream closes at the end of this statement, so the data is on file before
    // minisign reads it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << data;
    run("minisign -S " + std::string(form == Form::Legacy ? "-l " : "") + "-s '" + (dir_ / "key.sec").string() +
        "' -m '" + file.string() + "' -x '" + sig.string() + "' -t '" + std::string(trusted_comment) + "'");
    return base64(read_file(sig));
}

std::string base64(std::string_view bytes) {
    // The length from libsodium includes a terminating NUL: 3 bytes need 5 characters here, cut to
    // 4 below.
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

// Decoding never yields more bytes than there are characters, so the text's size is enough room;
// YWJj gives 3 bytes and the rest is cut off. No characters are ignored and no end pointer is
// passed, so a line break or other stray character makes it throw.
std::string unbase64(std::string_view text) {
    std::string out(text.size(), '\0');
    std::size_t len = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                          &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        throw std::runtime_error("not Base64");
    out.resize(len);
    return out;
}

}  // namespace kestrune::test
