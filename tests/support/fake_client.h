#pragma once
// Starts the simulated game client (tools/fake-client) as a real child process on a free
// loopback port, steers it through its control port and reads its request log.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::test {

struct FakeClientOptions {
    std::string token;                    // a random one when empty
    std::filesystem::path fixtures;       // documents by path; none when empty
    bool leaf_names_address = true;       // false: the server certificate does not name 127.0.0.1
    std::vector<std::string> extra_args;  // appended to its command line
};

struct FakeRequest {
    std::string method, path, query, body, content_type, connection;
    bool authorized = false;
    int in_flight = 1;  // requests the client was serving when this one arrived, itself included
};

// What the client does to matching requests before anything else; see tools/fake-client.
struct FakeRule {
    enum class Action { Status, Drop, Delay, Cut, Huge, Endless, Hang };
    Action action = Action::Status;
    std::string path;    // without leading "/" or query; empty: any; trailing "*": a prefix
    std::string method;  // empty: any
    int status = 500;
    std::string body;  // the answer's body for Status
    int delay_ms = 0;
    std::int64_t size = 0;  // body bytes for Huge
    int times = -1;         // -1: every matching request

    // Rules for every path; `times` -1: every matching request.
    static FakeRule answer(int status, int times = -1, std::string body = {}) {
        FakeRule r;
        r.status = status;
        r.times = times;
        r.body = std::move(body);
        return r;
    }
    static FakeRule drop(int times = -1) {
        FakeRule r;
        r.action = Action::Drop;
        r.times = times;
        return r;
    }
    // A 200 head that promises more body than follows, then the connection ends.
    static FakeRule cut(int times = -1) {
        FakeRule r;
        r.action = Action::Cut;
        r.times = times;
        return r;
    }
    // A 200 answer whose body (spaces) is `bytes` long, streamed without being held.
    static FakeRule huge(std::int64_t bytes, int times = -1) {
        FakeRule r;
        r.action = Action::Huge;
        r.size = bytes;
        r.times = times;
        return r;
    }
    // A 200 answer whose chunked body never ends while the peer reads.
    static FakeRule endless(int times = -1) {
        FakeRule r;
        r.action = Action::Endless;
        r.times = times;
        return r;
    }
    // No answer at all until the peer gives up and closes the connection.
    static FakeRule hang(int times = -1) {
        FakeRule r;
        r.action = Action::Hang;
        r.times = times;
        return r;
    }
    static FakeRule delay(int ms, int times = -1) {
        FakeRule r;
        r.action = Action::Delay;
        r.delay_ms = ms;
        r.times = times;
        return r;
    }
};

class FakeClient {
public:
    // Throws std::runtime_error when the client does not come up.
    explicit FakeClient(FakeClientOptions options = {});
    ~FakeClient();
    FakeClient(const FakeClient&) = delete;
    FakeClient& operator=(const FakeClient&) = delete;

    [[nodiscard]] pid_t pid() const { return pid_; }
    [[nodiscard]] int port() const { return port_; }
    [[nodiscard]] const std::string& token() const { return token_; }
    // The PEM file of the root certificate that signed this run's server certificate.
    [[nodiscard]] const std::filesystem::path& ca_file() const { return ca_file_; }

    // Serves `body` for `key` ("a/b", or "a/b?query" for one query only). A content type
    // of nullopt answers without that header.
    void set_document(std::string_view key, std::string_view body,
                      std::optional<std::string> content_type = "application/json; charset=utf-8");
    void remove_document(std::string_view key);
    void set_phase(std::string_view phase);
    void add_rule(const FakeRule& rule);
    void clear_rules();
    void reset();

    [[nodiscard]] std::vector<FakeRequest> requests() const;
    [[nodiscard]] std::size_t connection_count() const;
    void clear_requests();

    // Ends the process (the destructor does it too).
    void stop();

private:
    void control(const std::string& method, const std::string& target, const std::string& body = {}) const;

    FakeClientOptions options_;
    std::string token_;
    pid_t pid_ = -1;
    int port_ = 0;
    int control_port_ = 0;
    std::filesystem::path dir_;
    std::filesystem::path ca_file_;
};

// A proc tree holding only the given live processes (links into /proc), so that a scan
// sees this test's clients and none that other tests run at the same time.
void make_proc_view(const std::filesystem::path& dir, const std::vector<pid_t>& pids);

// The simulated client's executable.
[[nodiscard]] std::filesystem::path fake_client_executable();

}  // namespace kestrune::test
