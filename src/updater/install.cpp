/*
 * Replaces the program's file on disk while keeping the old one, and starts the program again.
 * `replace_executable` writes a temporary file beside the program, keeps the old file under a
 * second name and renames the new one into place. The `Installed` it returns then goes either to
 * `restore_previous`, which undoes the change, or to `drop_previous`, which makes it final.
 * Failures come back as results with the system's error text.
 */
#include "updater/install.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

extern char** environ;

namespace kestrune::updater {
namespace {

std::string errno_text(int err) { return std::strerror(err); }

// Closes the descriptor and removes the temporary file unless released.
struct TempFile {
    std::string path;
    int fd = -1;
    bool keep = false;
    ~TempFile() {
        if (fd >= 0) ::close(fd);
        if (!keep && !path.empty()) ::unlink(path.c_str());
    }
};

// One call may take only part of the bytes: if 4 of 10 are written, the loop goes on with the
// remaining 6. A call interrupted by a signal is simply repeated.
Result<void> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno_text(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return ok();
}

// A rename or removal in the folder is durable only once the folder is flushed.
void sync_folder(const std::filesystem::path& file) {
    // Failures are passed over, since the rename or removal has already taken effect and only its
    // durability is in question.
    if (const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        (void)::fsync(dir);
        ::close(dir);
    }
}

}  // namespace

// Ask before an update is installed: once the running file is renamed over, the link no longer
// gives the program's usual path.
Result<std::filesystem::path> current_executable() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return fail(fmt::format("cannot find the program's own file: {}", ec.message()));
    return path;
}

Result<Installed> replace_executable(const std::filesystem::path& executable, std::string_view bytes) {
    auto failed = [](std::string_view step, const std::string& why) {
        return fail(fmt::format("cannot install the update ({}): {}", step, why));
    };
    struct stat old {};
    if (::stat(executable.c_str(), &old) != 0) return failed("reading the program's file", errno_text(errno));

    TempFile tmp;
    // The temporary file sits in the program's own folder because a rename cannot cross file
    // systems.
    tmp.path = (executable.parent_path() / ("." + executable.filename().string() + ".update-XXXXXX")).string();
    tmp.fd = ::mkstemp(tmp.path.data());
    if (tmp.fd < 0) {
        const int err = errno;
        // No file was made, so the destructor must find no path to remove.
        tmp.path.clear();
        return failed("creating the new file", errno_text(err));
    }
    if (auto written = write_all(tmp.fd, bytes); !written) return failed("writing the new file", written.error());
    // `mkstemp` creates the file for its owner alone and not executable, so the old permission
    // bits are copied: a mode of 0100755 gives 0755.
    if (::fchmod(tmp.fd, old.st_mode & 07777) != 0) return failed("setting the mode", errno_text(errno));
    // The contents must reach the disk before the rename, or a crash could leave the program's
    // name on an incomplete file.
    if (::fsync(tmp.fd) != 0) return failed("flushing the new file", errno_text(errno));
    if (::close(tmp.fd) != 0) {
        tmp.fd = -1;
        return failed("closing the new file", errno_text(errno));
    }
    // Already closed, so the destructor must not close the number again; it may by then belong to
    // another file.
    tmp.fd = -1;

    // A second name for the old file: the program's own path is never missing, and putting
    // the old file back is one rename.
    Installed installed{executable, executable.parent_path() / ("." + executable.filename().string() + ".previous")};
    // `link` refuses an existing name, so a file kept by an earlier update has to go first.
    // Finding none is normal.
    if (::unlink(installed.previous.c_str()) != 0 && errno != ENOENT)
        return failed("removing an old kept file", errno_text(errno));
    if (::link(executable.c_str(), installed.previous.c_str()) != 0)
        return failed("keeping the program's file", errno_text(errno));
    // The rename swaps the file in one step. If it fails, the program's path still names the old
    // file and only the second name is removed.
    if (::rename(tmp.path.c_str(), executable.c_str()) != 0) {
        const int err = errno;
        ::unlink(installed.previous.c_str());
        return failed("replacing the program", errno_text(err));
    }
    // The temporary name is gone after the rename, so there is nothing left to clean up.
    tmp.keep = true;
    sync_folder(executable);
    return installed;
}

// Uses up the kept file: after a success the previous name no longer exists, so this works once
// for each install.
Result<void> restore_previous(const Installed& installed) {
    if (::rename(installed.previous.c_str(), installed.executable.c_str()) != 0)
        return fail(fmt::format("cannot put the previous program back: {}", errno_text(errno)));
    sync_folder(installed.executable);
    return ok();
}

void drop_previous(const Installed& installed) {
    ::unlink(installed.previous.c_str());
    sync_folder(installed.executable);
}

Result<void> launch(const std::filesystem::path& executable, const std::vector<std::string>& arguments) {
    std::vector<std::string> owned;
    owned.reserve(arguments.size() + 1);
    owned.push_back(executable.string());
    owned.insert(owned.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `owned`, so that vector must be complete before this
    // loop and outlive the spawn.
    for (auto& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, owned[0].c_str(), nullptr, nullptr, argv.data(), environ);
    // `posix_spawn` returns its error code instead of setting `errno`. Success means only that the
    // process was started; its exit is not waited for.
    if (rc != 0) return fail(fmt::format("cannot start the program again: {}", errno_text(rc)));
    return ok();
}

}  // namespace kestrune::updater
