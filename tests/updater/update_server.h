#pragma once
// An update server on a loopback port with a root made for the run: files by path, each
// possibly delayed before its answer, stalled after its first bytes or trickled; it records the
// "X-AccessKey" header and the query of every request.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::test {

struct ServedFile {
    std::string body;
    int status = 200;
    int delay_ms = 0;             // before the answer
    std::size_t stall_after = 0;  // > 0: sends this many bytes, then nothing more
    std::size_t trickle = 0;      // > 0: sends the body at about this many bytes a second
};

struct SeenRequest {
    std::string path;
    std::string query;       // "name=value&..." as received
    std::string access_key;  // the "X-AccessKey" header, empty when absent
};

class UpdateServer {
public:
    UpdateServer();  // throws std::runtime_error when it cannot listen
    ~UpdateServer();
    UpdateServer(const UpdateServer&) = delete;
    UpdateServer& operator=(const UpdateServer&) = delete;

    void serve(std::string_view path, ServedFile file);
    [[nodiscard]] std::string url(std::string_view path) const;  // "https://127.0.0.1:<port><path>"
    [[nodiscard]] const std::filesystem::path& ca_file() const;
    [[nodiscard]] std::vector<SeenRequest> requests() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// A minisign key pair made by the minisign program, and signatures by it.
class MinisignKey {
public:
    explicit MinisignKey(const std::filesystem::path& dir);  // throws when minisign fails
    [[nodiscard]] std::string public_key_base64() const;
    enum class Form { Prehashed, Legacy };
    // The Base64 text of the signature file of `data`.
    [[nodiscard]] std::string sign(std::string_view data, Form form = Form::Prehashed,
                                   std::string_view trusted_comment = "timestamp:1 file:kestrune-app") const;

private:
    std::filesystem::path dir_;
};

[[nodiscard]] std::string base64(std::string_view bytes);
[[nodiscard]] std::string unbase64(std::string_view text);

}  // namespace kestrune::test
