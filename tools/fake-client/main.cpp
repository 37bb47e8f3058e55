// The simulated game client: an HTTPS server on 127.0.0.1 that answers like the client's
// local interface, started as "LeagueClientUx.exe --remoting-auth-token=T --app-port=P"
// so that the program's own process scan finds it. A plain-HTTP control port on
// 127.0.0.1 lets tests change documents and rules and read the request log.
//
// Options of its own: --fixtures=DIR (documents by path), --control-port=N (0: any),
// --ca-out=FILE (where the throw-away root certificate goes), --ca-dir=DIR (keeps the root
// there from one run to the next), --leaf-names-address=no
// (a server certificate that does not name 127.0.0.1). Other arguments are ignored.
// When both servers listen it prints "ready APP_PORT CONTROL_PORT" on standard output.

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include <httplib.h>

#include "fake_state.h"
#include "tls_material.h"

using namespace kestrune::fake_client;

namespace {

struct Options {
    std::string token;
    int app_port = 0;
    int control_port = 0;
    std::string fixtures;
    std::string ca_out;
    std::string ca_dir;
    bool leaf_names_address = true;
};

bool parse_options(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        auto value = [&](std::string_view key, std::string& out) {
            if (!a.starts_with(key)) return false;
            out = std::string(a.substr(key.size()));
            return true;
        };
        std::string v;
        if (value("--remoting-auth-token=", o.token)) continue;
        if (value("--fixtures=", o.fixtures)) continue;
        if (value("--ca-out=", o.ca_out)) continue;
        if (value("--ca-dir=", o.ca_dir)) continue;
        if (value("--app-port=", v))
            o.app_port = std::atoi(v.c_str());
        else if (value("--control-port=", v))
            o.control_port = std::atoi(v.c_str());
        else if (value("--leaf-names-address=", v))
            o.leaf_names_address = v != "no";
    }
    return !o.token.empty() && o.app_port > 0 && o.app_port < 65536;
}

std::string basic_credentials(const std::string& token) {
    const std::string plain = "riot:" + token;
    std::string out(4 * ((plain.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
    out.resize(static_cast<size_t>(n));
    return "Basic " + out;
}

std::string error_body(int status, const std::string& message) {
    return nlohmann::json{{"errorCode", "RPC_ERROR"}, {"httpStatus", status}, {"message", message}}.dump();
}

// Writes an answer by hand and ends the connection after it; for what the server library
// will not send (an answer without a content type, a body shorter than announced).
std::string fmt_chunk(const std::string& data) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return size + data + "\r\n";
}

void write_raw_and_close(const httplib::Request& req, const std::string& raw) {
    SSL_write(const_cast<SSL*>(req.ssl), raw.data(), static_cast<int>(raw.size()));
    ::shutdown(SSL_get_fd(req.ssl), SHUT_RDWR);
}

// Holds the request unanswered until the peer closes its side, so that the request counts
// as in flight exactly while the peer waits for it.
void wait_for_hang_up(const httplib::Request& req) {
    pollfd peer{.fd = SSL_get_fd(req.ssl), .events = POLLRDHUP, .revents = 0};
    int ready = 0;
    do ready = ::poll(&peer, 1, -1);
    while (ready == 0 || (ready < 0 && errno == EINTR));
    ::shutdown(peer.fd, SHUT_RDWR);
}

// Streams a 200 answer of `size` bytes (Content-Length), or an endless chunked one when
// `size` is negative, in pieces, until done or until the peer stops reading. Nothing of it
// is held in memory beyond one piece.
void stream_body(const httplib::Request& req, std::int64_t size) {
    SSL* ssl = const_cast<SSL*>(req.ssl);
    const std::string head = size < 0 ? "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                        "Transfer-Encoding: chunked\r\n\r\n"
                                      : "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                        "Content-Length: " +
                                            std::to_string(size) + "\r\n\r\n";
    const std::string piece(64 * 1024, ' ');
    const std::string chunk = fmt_chunk(piece);
    bool alive = SSL_write(ssl, head.data(), static_cast<int>(head.size())) > 0;
    for (std::int64_t left = size; alive && (size < 0 || left > 0);) {
        if (size < 0) {
            alive = SSL_write(ssl, chunk.data(), static_cast<int>(chunk.size())) > 0;
            continue;
        }
        const int n = static_cast<int>(std::min<std::int64_t>(left, static_cast<std::int64_t>(piece.size())));
        alive = SSL_write(ssl, piece.data(), n) > 0;
        left -= n;
    }
    ::shutdown(SSL_get_fd(ssl), SHUT_RDWR);
}

// Requests inside `serve`, so that the log shows whether a caller overlapped its requests.
std::atomic<int> g_in_flight{0};

struct InFlight {
    InFlight() : count(++g_in_flight) {}
    ~InFlight() { --g_in_flight; }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
    const int count;
};

void serve(FakeState& state, const std::string& expected_auth, const httplib::Request& req, httplib::Response& res) {
    const InFlight in_flight;
    const auto q = req.target.find('?');
    const std::string query = q == std::string::npos ? "" : req.target.substr(q + 1);
    const bool authorized = req.get_header_value("Authorization") == expected_auth;
    state.record({req.method, req.path, query, req.body, req.get_header_value("Content-Type"),
                  req.remote_addr + ":" + std::to_string(req.remote_port), authorized, in_flight.count});

    if (auto rule = state.take_rule(req.method, req.path)) {
        switch (rule->action) {
            case Rule::Action::Drop:
                // Gone without a word: the client sees the connection end with no answer.
                ::shutdown(SSL_get_fd(req.ssl), SHUT_RDWR);
                return;
            case Rule::Action::Status:
                res.status = rule->status;
                if (!rule->body.empty()) res.set_content(rule->body, "application/json");
                return;
            case Rule::Action::Delay: std::this_thread::sleep_for(std::chrono::milliseconds(rule->delay_ms)); break;
            case Rule::Action::Cut:
                write_raw_and_close(req,
                                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                    "Content-Length: 1000\r\n\r\n{\"cut\":");
                return;
            case Rule::Action::Huge: stream_body(req, rule->size); return;
            case Rule::Action::Endless: stream_body(req, -1); return;
            case Rule::Action::Hang: wait_for_hang_up(req); return;
        }
    }
    if (!authorized) {
        res.status = 401;
        res.set_content(error_body(401, "Unauthorized"), "application/json");
        return;
    }
    if (auto doc = state.find_document(req.path, query)) {
        if (!doc->content_type) {  // the server library would add one
            write_raw_and_close(req, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(doc->body.size()) +
                                         "\r\nConnection: close\r\n\r\n" + doc->body);
            return;
        }
        res.status = 200;
        res.body = std::move(doc->body);
        res.set_header("Content-Type", *doc->content_type);
        return;
    }
    if (req.method != "GET") {
        res.status = 204;  // the client answers actions without a body
        return;
    }
    res.status = 404;
    res.set_content(error_body(404, "Resource not found: " + req.path), "application/json");
}

// cpp-httplib's default socket option is SO_REUSEPORT, which lets a second server bind a port
// that another already listens on: servers of tests running side by side would then answer
// each other's requests. Plain SO_REUSEADDR keeps each port to one server.
void bind_exclusively(socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

void add_control_routes(httplib::Server& control, FakeState& state) {
    control.Put("/documents", [&](const httplib::Request& req, httplib::Response& res) {
        Document doc{req.body, std::nullopt};
        if (req.has_param("type"))
            doc.content_type = req.get_param_value("type");
        else if (!req.has_param("no_type"))
            doc.content_type = "application/json; charset=utf-8";
        state.set_document(req.get_param_value("path"), std::move(doc));
        res.status = 204;
    });
    control.Delete("/documents", [&](const httplib::Request& req, httplib::Response& res) {
        state.remove_document(req.get_param_value("path"));
        res.status = 204;
    });
    control.Put("/phase", [&](const httplib::Request& req, httplib::Response& res) {
        state.set_document("lol-gameflow/v1/gameflow-phase",
                           {nlohmann::json(req.body).dump(), "application/json; charset=utf-8"});
        res.status = 204;
    });
    control.Post("/rules", [&](const httplib::Request& req, httplib::Response& res) {
        auto rule = FakeState::rule_from_json(nlohmann::json::parse(req.body, nullptr, false));
        if (!rule) {
            res.status = 400;
            return;
        }
        state.add_rule(std::move(*rule));
        res.status = 204;
    });
    control.Delete("/rules", [&](const httplib::Request&, httplib::Response& res) {
        state.clear_rules();
        res.status = 204;
    });
    control.Get("/requests", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(state.requests_json().dump(), "application/json");
    });
    control.Delete("/requests", [&](const httplib::Request&, httplib::Response& res) {
        state.clear_requests();
        res.status = 204;
    });
    control.Post("/reset", [&](const httplib::Request&, httplib::Response& res) {
        state.reset();
        res.status = 204;
    });
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);  // a dropped connection must not end the process
    Options options;
    if (!parse_options(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: LeagueClientUx.exe --remoting-auth-token=T --app-port=P [--fixtures=DIR]"
                     " [--control-port=N] [--ca-out=FILE] [--ca-dir=DIR] [--leaf-names-address=no]\n");
        return 2;
    }
    TlsMaterial tls;
    if (!make_tls_material(options.leaf_names_address, options.ca_dir, tls)) {
        std::fprintf(stderr, "fake client: cannot make certificates\n");
        return 1;
    }

    FakeState state(options.fixtures);
    const std::string expected_auth = basic_credentials(options.token);

    httplib::SSLServer app(tls.leaf, tls.leaf_key);
    httplib::Server control;
    for (auto* server : {static_cast<httplib::Server*>(&app), &control}) {
        server->new_task_queue = [] { return new httplib::ThreadPool(64); };
        server->set_keep_alive_max_count(1'000'000);
        server->set_keep_alive_timeout(60);
        server->set_tcp_nodelay(true);  // answers go out as written, not after a delayed ACK
        server->set_socket_options(bind_exclusively);
    }
    const auto handler = [&](const httplib::Request& req, httplib::Response& res) {
        serve(state, expected_auth, req, res);
    };
    app.Get(".*", handler);
    app.Post(".*", handler);
    app.Patch(".*", handler);
    app.Put(".*", handler);
    app.Delete(".*", handler);
    add_control_routes(control, state);

    if (!app.is_valid() || !app.bind_to_port("127.0.0.1", options.app_port)) {
        std::fprintf(stderr, "fake client: cannot listen on 127.0.0.1:%d\n", options.app_port);
        return 3;
    }
    const int control_port =
        options.control_port == 0
            ? control.bind_to_any_port("127.0.0.1")
            : (control.bind_to_port("127.0.0.1", options.control_port) ? options.control_port : -1);
    if (control_port <= 0) {
        std::fprintf(stderr, "fake client: cannot listen for control\n");
        return 3;
    }
    if (!options.ca_out.empty()) {
        const std::string tmp = options.ca_out + ".tmp";
        std::ofstream(tmp, std::ios::binary) << tls.root_pem;
        std::rename(tmp.c_str(), options.ca_out.c_str());
    }

    std::thread control_thread([&] { control.listen_after_bind(); });
    std::printf("ready %d %d\n", options.app_port, control_port);
    std::fflush(stdout);
    app.listen_after_bind();
    control.stop();
    control_thread.join();
    return 0;
}
