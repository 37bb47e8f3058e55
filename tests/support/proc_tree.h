#pragma once
// Builds fixture proc trees in a temporary folder: one folder per pid with a cmdline
// file (NUL-separated arguments) and, where wanted, an exe link.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace kestrune::test {

class ProcTree {
public:
    ProcTree() {
        char tmpl[] = "/tmp/kestrune-proc-XXXXXX";
        root_ = ::mkdtemp(tmpl);
    }
    ~ProcTree() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    ProcTree(const ProcTree&) = delete;
    ProcTree& operator=(const ProcTree&) = delete;

    // A process with these arguments; no arguments writes an empty cmdline file.
    std::filesystem::path add(std::uint32_t pid, const std::vector<std::string>& args,
                              std::optional<std::string> exe = std::nullopt) {
        const auto dir = root_ / std::to_string(pid);
        std::filesystem::create_directories(dir);
        std::string raw;
        for (const auto& a : args) raw += a + '\0';
        std::ofstream(dir / "cmdline", std::ios::binary) << raw;
        if (exe) std::filesystem::create_symlink(*exe, dir / "exe");
        return dir;
    }

    // A process whose command line cannot be read, seen through its exe link only.
    std::filesystem::path add_unreadable(std::uint32_t pid, const std::string& exe) {
        const auto dir = root_ / std::to_string(pid);
        std::filesystem::create_directories(dir);
        std::filesystem::create_symlink(exe, dir / "exe");
        return dir;
    }

    void remove(std::uint32_t pid) { std::filesystem::remove_all(root_ / std::to_string(pid)); }

    [[nodiscard]] std::string root() const { return root_.string(); }

private:
    std::filesystem::path root_;
};

}  // namespace kestrune::test
