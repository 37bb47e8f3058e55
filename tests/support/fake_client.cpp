/*
 * Runs the simulated client as a child process and talks to it over HTTP on its control port. The
 * constructor makes a temporary folder, starts the program and waits for a line on its standard
 * output that gives both ports; only then is the object usable. Documents, phases, rules and the
 * request log all go through that control port, with a new HTTP client for each call. Stopping
 * ends the child and removes the folder.
 */
#include "support/fake_client.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <set>
#include <stdexcept>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "core/text.h"

namespace kestrune::test {
namespace {

// Binding to port 0 lets the kernel pick a free port, which getsockname then reads back. The
// socket is closed again so that the child can bind the port itself. A failure along the way gives
// 0.
int free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

// Each byte becomes two digits, high half first: 0xA7 gives "a7", so 16 bytes make a token of 32
// characters.
std::string random_hex(size_t bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::random_device rd;
    std::string out;
    for (size_t i = 0; i < bytes; ++i) {
        const unsigned b = rd() & 0xFF;
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

// Reads one line from `fd` within `timeout_ms`; empty on end of file or time-out.
std::string read_line(int fd, int timeout_ms) {
    std::string line;
    char c = 0;
    while (true) {
        pollfd p{fd, POLLIN, 0};
        // The time-out starts anew for each byte. Reading one byte at a time keeps anything after
        // the line break unread in the pipe.
        if (::poll(&p, 1, timeout_ms) <= 0) return {};
        if (::read(fd, &c, 1) != 1) return {};
        if (c == '\n') return line;
        line.push_back(c);
    }
}

// There is no default branch, so a compiler can warn when a new action is missing here. Status
// leaves the switch and takes the last return.
const char* rule_action(FakeRule::Action a) {
    switch (a) {
        case FakeRule::Action::Drop: return "drop";
        case FakeRule::Action::Delay: return "delay";
        case FakeRule::Action::Cut: return "cut";
        case FakeRule::Action::Huge: return "huge";
        case FakeRule::Action::Endless: return "endless";
        case FakeRule::Action::Hang: return "hang";
        case FakeRule::Action::Status: break;
    }
    return "status";
}

}  // namespace

std::filesystem::path fake_client_executable() {
    return std::filesystem::path(KESTRUNE_FAKE_CLIENT_BINARY_DIR) / "LeagueClientUx.exe";
}

// The token is read from options_, not from the parameter, which has been moved from by then. This
// relies on options_ being declared before token_ in the class.
FakeClient::FakeClient(FakeClientOptions options)
    : options_(std::move(options)), token_(options_.token.empty() ? random_hex(16) : options_.token) {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/kestrune-fake-client-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) throw std::runtime_error("fake client: no temporary folder");
    dir_ = tmpl;
    ca_file_ = dir_ / "root-ca.pem";

    // The port is chosen here and handed over on the command line, as the real client does;
    // another process may take it meanwhile, so a failed start is tried again.
    for (int tries = 0; tries < 10 && pid_ < 0; ++tries) {
        const int port = free_port();
        std::vector<std::string> args = {fake_client_executable().string(), "--remoting-auth-token=" + token_,
                                         "--app-port=" + std::to_string(port), "--ca-out=" + ca_file_.string()};
        if (!options_.fixtures.empty()) args.push_back("--fixtures=" + options_.fixtures.string());
        if (!options_.leaf_names_address) args.push_back("--leaf-names-address=no");
        args.insert(args.end(), options_.extra_args.begin(), options_.extra_args.end());

        int out[2];
        // Both pipe ends close when the child executes the program, but the copy dup2 puts on
        // descriptor 1 does not inherit that flag, so standard output stays connected. If the pipe
        // cannot be made, the loop ends with pid_ still negative and the constructor throws below.
        if (::pipe2(out, O_CLOEXEC) != 0) break;
        const pid_t child = ::fork();
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a crashed test
            ::dup2(out[1], 1);
            // execv wants an array of pointers ended by a null. The pointers lead into the strings
            // of `args`, so that vector must not change after this.
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // The parent has closed its own write end, so a child that dies early gives end of file
        // here at once instead of using up the 20 seconds.
        const std::string ready = read_line(out[0], 20'000);
        ::close(out[0]);
        int app = 0;
        int ctl = 0;
        // A line such as "ready 40123 40124" sets the application port to 40123 and the control
        // port to 40124. Anything else, an empty line included, has the child killed and reaped
        // before the next try with a new port. pid_ is set only on success, which is also what
        // ends the loop.
        if (std::sscanf(ready.c_str(), "ready %d %d", &app, &ctl) == 2) {
            pid_ = child;
            port_ = app;
            control_port_ = ctl;
        } else {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }
    // The destructor does not run for an object whose constructor throws, so the folder has to be
    // removed here.
    if (pid_ < 0) {
        std::filesystem::remove_all(dir_);
        throw std::runtime_error("fake client did not start");
    }
}

FakeClient::~FakeClient() { stop(); }

// Can be called more than once: pid_ and dir_ are reset, so the destructor finds nothing left
// after an explicit stop. The check on pid_ matters, since kill with -1 would signal every process
// it is allowed to reach. The call blocks until the child has exited.
void FakeClient::stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (!dir_.empty()) {
        // The overload with an error code reports failures without throwing, as this also runs in
        // the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        dir_.clear();
    }
}

namespace {

// The control port answers at once, but a loaded machine (sanitizer builds running many tests
// side by side) can hold a reply for seconds: wait well past the library's 5 s default.
void allow_a_loaded_machine(httplib::Client& c) {
    c.set_connection_timeout(30);
    c.set_read_timeout(60);
    c.set_write_timeout(60);
}

}  // namespace

// No answer at all and a status of 300 or above both throw, so a test cannot go on with a client
// it failed to set up. A method other than the three named is sent as GET.
void FakeClient::control(const std::string& method, const std::string& target, const std::string& body) const {
    httplib::Client c("127.0.0.1", control_port_);
    allow_a_loaded_machine(c);
    httplib::Result r = method == "PUT"      ? c.Put(target.c_str(), body, "application/octet-stream")
                        : method == "POST"   ? c.Post(target.c_str(), body, "application/json")
                        : method == "DELETE" ? c.Delete(target.c_str())
                                             : c.Get(target.c_str());
    if (!r || r->status >= 300) throw std::runtime_error("fake client control failed: " + method + " " + target);
}

// The key is percent-encoded because it may hold its own "?": in "a/b?x=1" that part must stay
// within the path parameter. An empty content type is still sent as a type; only nullopt asks for
// no header.
void FakeClient::set_document(std::string_view key, std::string_view body, std::optional<std::string> content_type) {
    std::string target = "/documents?path=" + text::percent_encode(key);
    target += content_type ? "&type=" + text::percent_encode(*content_type) : "&no_type=1";
    control("PUT", target, std::string(body));
}

void FakeClient::remove_document(std::string_view key) {
    control("DELETE", "/documents?path=" + text::percent_encode(key));
}

void FakeClient::set_phase(std::string_view phase) { control("PUT", "/phase", std::string(phase)); }

// All fields are sent whatever the action is, those it has no use for with their defaults.
void FakeClient::add_rule(const FakeRule& rule) {
    const nlohmann::json j = {{"action", rule_action(rule.action)},
                              {"path", rule.path},
                              {"method", rule.method},
                              {"status", rule.status},
                              {"body", rule.body},
                              {"delay_ms", rule.delay_ms},
                              {"size", rule.size},
                              {"times", rule.times}};
    control("POST", "/rules", j.dump());
}

void FakeClient::clear_rules() { control("DELETE", "/rules"); }
void FakeClient::reset() { control("POST", "/reset"); }
void FakeClient::clear_requests() { control("DELETE", "/requests"); }

std::vector<FakeRequest> FakeClient::requests() const {
    httplib::Client c("127.0.0.1", control_port_);
    allow_a_loaded_machine(c);
    auto r = c.Get("/requests");
    if (!r || r->status != 200) throw std::runtime_error("fake client control failed: GET /requests");
    std::vector<FakeRequest> out;
    // Every key read with brackets must be present in each entry; only in_flight has a fallback,
    // which counts the request itself.
    for (const auto& j : nlohmann::json::parse(r->body))
        out.push_back({j["method"], j["path"], j["query"], j["body"], j["content_type"], j["connection"],
                       j["authorized"], j.value("in_flight", 1)});
    return out;
}

// Counts the distinct connections in the log, so three requests over connections a, a and b give
// 2. A connection that carried no logged request is not seen, and clearing the log starts the
// count again.
std::size_t FakeClient::connection_count() const {
    std::set<std::string> connections;
    for (const auto& r : requests()) connections.insert(r.connection);
    return connections.size();
}

// Process 4242 becomes a link named 4242 that leads to /proc/4242, so its entries stay live.
// Creating a link that already exists throws, so a process may be listed only once per folder.
void make_proc_view(const std::filesystem::path& dir, const std::vector<pid_t>& pids) {
    std::filesystem::create_directories(dir);
    for (const pid_t pid : pids)
        std::filesystem::create_directory_symlink("/proc/" + std::to_string(pid), dir / std::to_string(pid));
}

}  // namespace kestrune::test
