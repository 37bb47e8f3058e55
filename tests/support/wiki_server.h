#pragma once
// A wiki-like HTTPS server on a loopback port, in this process, with a certificate from a
// root made for this run. Pages are set by path; the root's PEM file is what
// KESTRUNE_FANDOM_CA_FILE names in the tests.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune::test {

struct WikiPage {
    int status = 200;
    std::optional<std::string> content_type = "text/html; charset=UTF-8";  // none: no header
    std::string body;
    std::string location;  // set: the answer carries this Location header
    int delay_ms = 0;      // the answer waits this long first

    static WikiPage html(std::string body, int status = 200) {
        WikiPage page;
        page.status = status;
        page.body = std::move(body);
        return page;
    }
    static WikiPage redirect(int status, std::string location) {
        WikiPage page;
        page.status = status;
        page.location = std::move(location);
        return page;
    }
    WikiPage&& typed(std::optional<std::string> type) && {
        content_type = std::move(type);
        return std::move(*this);
    }
    WikiPage&& delayed(int ms) && {
        delay_ms = ms;
        return std::move(*this);
    }
};

class WikiServer {
public:
    // Throws std::runtime_error when it cannot listen.
    WikiServer();
    ~WikiServer();
    WikiServer(const WikiServer&) = delete;
    WikiServer& operator=(const WikiServer&) = delete;

    void set_page(std::string_view path, WikiPage page);
    // "https://127.0.0.1:<port>" followed by `path`.
    [[nodiscard]] std::string url(std::string_view path) const;
    [[nodiscard]] const std::filesystem::path& ca_file() const;
    [[nodiscard]] int requests() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Sets an environment variable for its lifetime and restores the old value after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace kestrune::test
