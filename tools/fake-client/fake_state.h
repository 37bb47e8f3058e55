#pragma once
// What the simulated client serves and remembers: documents from the fixture folder,
// documents and rules set by the tests at run time, and the log of every request.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kestrune::fake_client {

struct Document {
    std::string body;
    std::optional<std::string> content_type;  // none: the answer carries no such header
};

// What to do with the requests a rule matches, before anything else happens to them:
// answer with a status, drop the connection unanswered, wait before going on, or cut the
// answer short (a 200 head promising more body than follows), send a 200 body of `size`
// bytes, send a 200 body that never ends (until the peer goes away), or never answer at all
// (until the peer goes away).
struct Rule {
    enum class Action { Status, Drop, Delay, Cut, Huge, Endless, Hang };
    std::string method;  // empty: any
    std::string path;    // without leading "/" or query; empty: any; a trailing "*" matches a prefix
    Action action = Action::Status;
    int status = 500;
    std::string body;
    int delay_ms = 0;
    std::int64_t size = 0;  // body bytes for Huge
    int times = -1;         // how many requests it still applies to; -1: all
};

struct LoggedRequest {
    std::string method, path, query, body, content_type, connection;
    bool authorized = false;
    int in_flight = 1;  // requests being served when this one arrived, itself included
};

class FakeState {
public:
    explicit FakeState(std::filesystem::path fixtures) : fixtures_(std::move(fixtures)) {}

    // The document for a request path ("/a/b") and raw query: one set at run time under
    // "a/b?query" or "a/b", else the fixture file a/b@query.json, a/b@query, a/b.json or a/b.
    [[nodiscard]] std::optional<Document> find_document(const std::string& path, const std::string& query);
    void set_document(std::string key, Document doc);
    void remove_document(const std::string& key);

    // The first live rule for the request, counting it as used.
    [[nodiscard]] std::optional<Rule> take_rule(const std::string& method, const std::string& path);
    void add_rule(Rule rule);
    void clear_rules();

    void record(LoggedRequest request);
    [[nodiscard]] nlohmann::json requests_json();
    void clear_requests();

    void reset();

    static std::optional<Rule> rule_from_json(const nlohmann::json& j);

private:
    std::mutex mutex_;
    std::filesystem::path fixtures_;
    std::vector<std::pair<std::string, Document>> documents_;
    std::vector<Rule> rules_;
    std::vector<LoggedRequest> log_;
};

}  // namespace kestrune::fake_client
