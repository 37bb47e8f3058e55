/*
 * Starts a program with posix_spawn, feeds its standard input through a socket pair and collects
 * what it writes to descriptor 3, all from one poll loop on the calling thread. That loop waits on
 * the answer pipe, an eventfd that the stop token writes to, and the input socket while input is
 * left. End of file on the answer pipe leads to a plain reap; the deadline, a stop, an oversized
 * answer or a failed poll leads to a kill first. The child's side of the same pipe is served by
 * has_answer_pipe and write_answer.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fmt/format.h>

namespace kestrune::platform {
namespace {

std::string errno_text(int error) { return std::strerror(error); }

struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    // The source is left at -1, so only one owner ever closes the descriptor.
    Fd(Fd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        reset();
        fd = std::exchange(other.fd, -1);
        return *this;
    }
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// Above the three standard descriptors and the answer's, so that no move in the child
// overwrites another one's source.
Result<Fd> lifted(int fd) {
    // Takes ownership at once, so the low descriptor is closed whether or not the duplicate
    // succeeds.
    Fd original(fd);
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, kAnswerFd + 1);
    if (high < 0) return fail(errno_text(errno));
    return Fd(high);
}

// The child, killed and reaped on every way out that has not reaped it yet.
struct Child {
    pid_t pid = -1;
    ~Child() { kill_and_reap(); }
    int kill_and_reap() {
        if (pid <= 0) return 0;
        ::kill(pid, SIGKILL);
        return reap();
    }
    int reap() {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // Once reaped, the pid may be reused by the system; -1 keeps the destructor from
        // signalling a stranger.
        pid = -1;
        return status;
    }
};

}  // namespace

std::string how_it_ended(int status) {
    if (WIFSIGNALED(status)) return fmt::format("signal {}", WTERMSIG(status));
    if (WIFEXITED(status)) return fmt::format("exit status {}", WEXITSTATUS(status));
    return "unknown status";
}

bool has_answer_pipe() {
    struct stat answer {};
    // The answer travels on a pipe while the input uses a socket, so a closed descriptor, a
    // terminal or a socket gives false here.
    return ::fstat(kAnswerFd, &answer) == 0 && S_ISFIFO(answer.st_mode);
}

bool write_answer(std::string_view bytes) {
    // A write may take only part: of 100 bytes with 60 taken, the next round sends the other 40.
    // Empty input succeeds without a write.
    while (!bytes.empty()) {
        const ssize_t n = ::write(kAnswerFd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

Result<ChildEnd> run_child(const ChildRun& run, std::stop_token stop, const AnswerWatch& watch) {
    // A socket pair rather than a pipe, because send can suppress SIGPIPE per call and write
    // cannot.
    int input_pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input_pair) != 0) return fail(errno_text(errno));
    // Both ends get an owner before any error is returned; a check between the two lines would
    // leak the second end.
    auto input_ours = lifted(input_pair[0]);
    auto input_theirs = lifted(input_pair[1]);
    int answer_pair[2];
    if (::pipe2(answer_pair, O_CLOEXEC) != 0) return fail(errno_text(errno));
    auto answer_ours = lifted(answer_pair[0]);
    auto answer_theirs = lifted(answer_pair[1]);
    Fd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!input_ours) return fail(input_ours.error());
    if (!input_theirs) return fail(input_theirs.error());
    if (!answer_ours) return fail(answer_ours.error());
    if (!answer_theirs) return fail(answer_theirs.error());
    if (wake.fd < 0) return fail(errno_text(errno));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input_theirs->fd, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, answer_theirs->fd, kAnswerFd);
    // Must follow the dup2 actions, whose sources are all at 4 or above and are closed here.
    posix_spawn_file_actions_addclosefrom_np(&actions, kAnswerFd + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    // Ignored signals stay ignored across exec, so each is put back to its default.
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string executable = run.executable;
    std::vector<std::string> arguments = run.arguments;
    std::vector<char*> argv{executable.data()};
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    char* envp[] = {nullptr};
    Child child;
    const int spawned = ::posix_spawn(&child.pid, executable.c_str(), &actions, &attributes, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    input_theirs->reset();
    // While we held a copy of the write end, the read below would never see end of file.
    answer_theirs->reset();
    if (spawned != 0) {
        child.pid = -1;
        return fail(errno_text(spawned));
    }

    // Declared after `wake`, so it is destroyed first and no callback can write to a closed
    // eventfd.
    std::stop_callback on_stop(stop, [&wake] {
        const std::uint64_t one = 1;
        (void)!::write(wake.fd, &one, sizeof one);
    });

    // Copies the views, not the bytes. While the input socket is open, `pieces[piece]` is never
    // empty.
    std::vector<std::string_view> pieces = run.input;
    std::size_t piece = 0;
    while (piece < pieces.size() && pieces[piece].empty()) ++piece;
    if (piece == pieces.size()) input_ours->reset();
    ChildEnd end;
    // The answer read so far is returned too; `status` stays 0.
    const auto killed = [&](ChildEnd::Why why) {
        child.kill_and_reap();
        end.why = why;
        return end;
    };
    auto deadline = std::chrono::steady_clock::now() + run.max_time;

    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return killed(ChildEnd::Why::OutOfTime);
        // Rounded up, so 0.4 ms left waits 1 ms instead of spinning on zero time-outs. With 90,000
        // ms left, poll wakes after 60,000 and the loop goes round again.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        pollfd fds[3] = {{answer_ours->fd, POLLIN, 0}, {wake.fd, POLLIN, 0}, {input_ours->fd, POLLOUT, 0}};
        const nfds_t count = input_ours->fd >= 0 ? 3 : 2;
        const int ready = ::poll(fds, count, static_cast<int>(std::min<long long>(wait, 60'000)));
        if (ready < 0 && errno != EINTR) {
            end.error = errno_text(errno);
            return killed(ChildEnd::Why::Unwatchable);
        }
        if (ready <= 0) continue;
        if (fds[1].revents != 0) return killed(ChildEnd::Why::Stopped);
        if (count == 3 && fds[2].revents != 0) {
            std::string_view& rest = pieces[piece];
            // Never blocks, so a child that is slow to read cannot hold up the deadline or a stop.
            const ssize_t n = ::send(input_ours->fd, rest.data(), std::min<std::size_t>(rest.size(), 1 << 16),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) rest.remove_prefix(static_cast<std::size_t>(n));
            while (piece < pieces.size() && pieces[piece].empty()) ++piece;
            // Sent, or the child is gone (its status tells why): either way no more to say.
            if (piece == pieces.size() || (n < 0 && errno != EINTR && errno != EAGAIN)) input_ours->reset();
        }
        if (fds[0].revents != 0) {
            char chunk[64 * 1024];
            const ssize_t n = ::read(answer_ours->fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // the child's end closes only as it exits
            end.answer.append(chunk, static_cast<std::size_t>(n));
            // An answer of exactly the limit passes; one byte more ends the run.
            if (end.answer.size() > run.max_answer_bytes) return killed(ChildEnd::Why::AnswerTooLong);
            if (watch) watch(end.answer, deadline);
        }
    }
    end.status = child.reap();
    end.why = ChildEnd::Why::Exited;
    return end;
}

}  // namespace kestrune::platform
