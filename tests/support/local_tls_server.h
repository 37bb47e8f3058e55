#pragma once
// An HTTPS server on 127.0.0.1 in the test's own process, with a root and leaf made for the run
// and the root written to a PEM file that the code under test is told to trust. The owner adds
// its routes to server(), then calls start().

#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace kestrune::fake_client {
struct TlsMaterial;
}

namespace kestrune::test {

class LocalTlsServer {
public:
    // `folder` names the temporary folder that holds the root file.
    explicit LocalTlsServer(std::string_view folder);
    ~LocalTlsServer();  // stops, then removes the folder

    LocalTlsServer(const LocalTlsServer&) = delete;
    LocalTlsServer& operator=(const LocalTlsServer&) = delete;

    [[nodiscard]] httplib::SSLServer& server() { return *server_; }
    // Listens on a port of its own and serves on a thread until stop().
    void start();
    // Ends serving and waits for the thread; a second call does nothing.
    void stop();

    [[nodiscard]] std::string url(std::string_view path) const;
    [[nodiscard]] const std::filesystem::path& ca_file() const { return ca_file_; }

private:
    std::unique_ptr<fake_client::TlsMaterial> tls_;  // outlives the server that uses it
    std::filesystem::path dir_, ca_file_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
};

}  // namespace kestrune::test
