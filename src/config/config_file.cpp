#include "config/config_file.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "config/yaml_reader.h"
#include "config/yaml_writer.h"

namespace kestrune::config {
namespace {

namespace fs = std::filesystem;

std::string os_error(int error) { return std::generic_category().message(error); }

// Closes the descriptor when it goes out of scope, unless released.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool valid() const { return fd_ >= 0; }
    // Closes now, so that a failing close (a deferred write error) is seen.
    [[nodiscard]] Result<void> close() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR) return fail(os_error(errno));
        return ok();
    }

private:
    int fd_;
};

std::int64_t mtime_ns(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// FNV-1a over the bytes: enough to notice an edit that kept size and time.
std::uint64_t content_hash(std::string_view content) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : content) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

std::string too_large_text() { return fmt::format("the file is larger than {} MiB", kMaxConfigFileBytes >> 20); }

// The file's bytes when it is a regular file (or a link to one) of at most
// kMaxConfigFileBytes; anything else fails at once, without waiting or reading on. The stamp
// is set whenever the path names something, also when its content is refused.
Result<std::string> read_bounded(const fs::path& path, std::optional<FileStamp>* stamp = nullptr) {
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        const int error = errno;
        // A file that is there but may not be read is still there: it is the user's to keep.
        struct stat st {};
        if (stamp && ::stat(path.c_str(), &st) == 0)
            *stamp = FileStamp{static_cast<std::uintmax_t>(st.st_size), mtime_ns(st), 0};
        return fail(os_error(error));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return fail(os_error(errno));
    if (stamp) *stamp = FileStamp{static_cast<std::uintmax_t>(st.st_size), mtime_ns(st), 0};
    if (S_ISDIR(st.st_mode)) return fail(os_error(EISDIR));
    if (!S_ISREG(st.st_mode)) return fail("not a regular file");
    if (static_cast<std::uintmax_t>(st.st_size) > kMaxConfigFileBytes) return fail(too_large_text());
    std::string content;
    content.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(os_error(errno));
        }
        if (n == 0) break;
        // The file may grow while it is read.
        if (content.size() + static_cast<std::size_t>(n) > kMaxConfigFileBytes) return fail(too_large_text());
        content.append(buffer, static_cast<std::size_t>(n));
    }
    if (stamp) (*stamp)->hash = content_hash(content);
    return content;
}

Result<void> write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(os_error(errno));
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return ok();
}

// Writes `data` into a new file at `path` (which must not exist), with `mode`, and
// flushes it to disk. A file left behind by a failure is removed.
Result<void> write_new_file(const fs::path& path, std::string_view data, std::optional<mode_t> mode) {
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.valid()) return fail(os_error(errno));
    auto result = [&]() -> Result<void> {
        if (mode && ::fchmod(fd.get(), *mode) != 0) return fail(os_error(errno));
        TRY_VOID(write_all(fd.get(), data));
        if (::fsync(fd.get()) != 0) return fail(os_error(errno));
        return fd.close();
    }();
    if (!result) ::unlink(path.c_str());
    return result;
}

// The file a write replaces: the end of a chain of symbolic links, so the links stay,
// also when that file is not made yet (as opening the path would create it).
fs::path resolve_target(const fs::path& path) {
    fs::path current = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(current, ec))) break;
        const fs::path next = fs::read_symlink(current, ec);
        if (ec) break;
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current;
}

void sync_directory(const fs::path& file) {
    fs::path dir = file.parent_path();
    if (dir.empty()) dir = ".";
    FileDescriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The rename has happened; a folder that cannot be flushed changes nothing for the caller.
    if (fd.valid()) (void)::fsync(fd.get());
}

std::string utc_digits(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d%H%M%S", &tm);
    return buf;
}

}  // namespace

ConfigFileState read_config_file(const fs::path& path) {
    ConfigFileState state;
    auto content = read_bounded(path, &state.stamp);
    if (!content) {
        state.document = fail(std::move(content).error());
        return state;
    }
    state.document = parse_config_yaml(*content);
    return state;
}

Result<Document> load_config_file(const fs::path& path) { return read_config_file(path).document; }

Result<FileStamp> write_config_file(const fs::path& path, const Document& document) {
    const auto text = TRY(write_config_yaml(document));
    const fs::path target = resolve_target(path);
    std::error_code ec;
    // Renaming over a device or a FIFO that a link points to is never a settings write.
    if (const auto type = fs::status(target, ec).type();
        type != fs::file_type::regular && type != fs::file_type::not_found)
        return fail(fmt::format("{} is not a regular file", path.string()));
    fs::path temporary = target;
    temporary += ".tmp";

    // The old file's mode stays, but the owner can always read and write what is written.
    std::optional<mode_t> mode;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) mode = (st.st_mode & 07777) | S_IRUSR | S_IWUSR;

    // A temporary file left by a process that died mid-write is stale.
    ::unlink(temporary.c_str());
    TRY_VOID(write_new_file(temporary, text, mode));
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return fail(os_error(error));
    }
    sync_directory(target);
    FileStamp stamp{text.size(), 0, content_hash(text)};
    if (::stat(target.c_str(), &st) == 0) stamp.mtime_ns = mtime_ns(st);
    return stamp;
}

Result<fs::path> keep_config_file_aside(const fs::path& path) {
    // When a copy of this second exists the digits count on, so no copy is replaced.
    auto when = std::chrono::system_clock::now();
    fs::path aside;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        aside = path;
        aside += ".bak-" + utc_digits(when);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(aside, ec))) break;
        when += std::chrono::seconds(1);
    }
    const auto content = read_bounded(path);
    std::error_code ec;
    if (!content && fs::is_directory(path, ec)) return fail(content.error());  // not ours to move
    if (!content) {
        // A FIFO, a device, a link to one, an outsized file or one that may not be read: it
        // is moved aside whole rather than read, and the next write makes a fresh file (with
        // the usual mode) in its place.
        if (::rename(path.c_str(), aside.c_str()) != 0) return fail(os_error(errno));
        return aside;
    }
    std::optional<mode_t> mode;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;
    TRY_VOID(write_new_file(aside, *content, mode));
    return aside;
}

}  // namespace kestrune::config
