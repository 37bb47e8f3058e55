#include "platform/proc_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include <fmt/format.h>

#include "core/text.h"
#include "core/unicode_space.h"

namespace kestrune::platform {
namespace {

std::string os_error(int err) { return fmt::format("{} (os error {})", std::strerror(err), err); }

bool parse_pid(const char* name, std::uint32_t& pid) {
    if (*name == '\0') return false;
    std::uint64_t value = 0;
    for (const char* p = name; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + static_cast<unsigned>(*p - '0');
        if (value > UINT32_MAX) return false;
    }
    pid = static_cast<std::uint32_t>(value);
    return pid != 0;
}

// Reads a whole (proc) file; its size is not known beforehand. Returns errno on failure.
int read_file(const std::string& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    out.clear();
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return err;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return 0;
}

// The arguments of a cmdline file: NUL-terminated, the last terminator may be missing
// when a process rewrote its own arguments.
std::vector<std::string_view> split_args(std::string_view raw) {
    std::vector<std::string_view> args;
    while (!raw.empty()) {
        const auto nul = raw.find('\0');
        args.push_back(raw.substr(0, nul));
        if (nul == std::string_view::npos) break;
        raw.remove_prefix(nul + 1);
    }
    return args;
}

// The first argument of a cmdline file below `dir`, read only up to its terminator: the
// image name is all a scan needs of a process, and a long command line costs a copy out
// of the process's memory per page. Empty when the file cannot be read.
std::string read_first_argument(int dir, const std::string& file) {
    const int fd = ::openat(dir, file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string out;
    char buf[512];
    // One argument is at most 128 KiB (the kernel's limit); stop there whatever comes.
    constexpr size_t kMaxArgument = 128 * 1024;
    while (out.size() < kMaxArgument) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        const std::string_view chunk(buf, static_cast<size_t>(n));
        const auto nul = chunk.find('\0');
        out.append(chunk.substr(0, nul));
        if (nul != std::string_view::npos) break;
    }
    ::close(fd);
    return out;
}

}  // namespace

ProcScan::ProcScan(std::string root) : ProcScan(std::move(root), ::geteuid()) {}

ProcScan::ProcScan(std::string root, uid_t owner) : root_(std::move(root)), owner_(owner) {}

Result<std::vector<ProcessEntry>> ProcScan::snapshot() const {
    DIR* dir = ::opendir(root_.c_str());
    if (dir == nullptr) return fail(os_error(errno));
    const int dir_fd = ::dirfd(dir);
    std::vector<ProcessEntry> entries;
    while (const dirent* ent = ::readdir(dir)) {
        std::uint32_t pid = 0;
        if (!parse_pid(ent->d_name, pid)) continue;
        // The owner first: another user's process costs no more than this one look.
        struct stat st {};
        if (::fstatat(dir_fd, ent->d_name, &st, 0) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != owner_) continue;

        // argv[0] names the image; under the compatibility layer it is the Windows path.
        const std::string name = ent->d_name;
        const std::string first = read_first_argument(dir_fd, name + "/cmdline");
        std::string image(text::base_name(first));
        if (image.empty()) {
            char target[4096];
            const ssize_t n = ::readlinkat(dir_fd, (name + "/exe").c_str(), target, sizeof target);
            if (n > 0) image = text::base_name(std::string_view(target, static_cast<size_t>(n)));
        }
        entries.push_back({pid, std::move(image)});
    }
    ::closedir(dir);
    std::ranges::sort(entries, {}, &ProcessEntry::pid);
    return entries;
}

Result<std::string> ProcScan::command_line(std::uint32_t pid) const {
    const std::string base = fmt::format("{}/{}", root_, pid);
    struct stat st {};
    if (::stat(base.c_str(), &st) != 0) return fail(os_error(errno));
    if (st.st_uid != owner_) return fail(os_error(EACCES));
    std::string raw;
    if (const int err = read_file(base + "/cmdline", raw); err != 0) return fail(os_error(err));

    std::string line;
    bool first = true;
    for (const auto arg : split_args(raw)) {
        if (!first) line.push_back(' ');
        first = false;
        if (text::contains_unicode_space(arg)) {
            line.push_back('"');
            line.append(arg);
            line.push_back('"');
        } else {
            line.append(arg);
        }
    }
    return line;
}

}  // namespace kestrune::platform
