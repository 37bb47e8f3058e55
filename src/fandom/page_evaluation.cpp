#include "fandom/page_evaluation.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "fandom/web_text.h"
#include "fandom/wiki_page.h"

// The answer on descriptor 3, in the child's own byte order:
//   'L'                                  the page is parsed, the module's evaluation begins
//   'E' u32 length, the text             the evaluation's error; the last frame
//   'R' i32 id, u16 fields present, 10 doubles   one record
//   'D'                                  after the last record
// Standard input: "<max memory> <max time ms> <max parse ms>\n" and then the page text.

namespace kestrune::fandom {
namespace {

constexpr int kAnswerFd = 3;
constexpr std::size_t kMaxRecords = std::size_t{1} << 16;  // a real module holds a few hundred
constexpr std::size_t kMaxErrorBytes = 16 * 1024;
constexpr std::size_t kMaxPageBytes = std::size_t{256} << 20;  // three times the fetch's body cap and more
// The child's own deadline ends the module first, with its own text, unless C code holds it.
constexpr auto kKillGrace = std::chrono::seconds(1);

// One record's frame, and the longest whole answer.
std::size_t record_bytes() { return 1 + 4 + 2 + aram_modifiers().size() * 8; }
std::size_t max_answer_bytes() { return 1 + kMaxRecords * record_bytes() + 1 + 5 + kMaxErrorBytes; }

std::string errno_text(int error) { return std::strerror(error); }

double seconds_of(std::chrono::milliseconds time) { return std::chrono::duration<double>(time).count(); }

// ---- the child ----

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

template <class T>
void append(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

int answer_error(std::string_view text) {
    text = text.substr(0, kMaxErrorBytes);
    std::string frame = "E";
    append(frame, static_cast<std::uint32_t>(text.size()));
    frame += text;
    return write_all(kAnswerFd, frame) ? 0 : 1;
}

int answer_records(const AramBalanceMap& map) {
    if (map.size() > kMaxRecords)
        return answer_error(fmt::format("memory error: the module gave more than {} records", kMaxRecords));
    std::string frames;
    frames.reserve(map.size() * record_bytes() + 1);
    const auto keys = aram_modifiers();
    for (const auto& [id, record] : map) {
        frames += 'R';
        append(frames, id);
        std::uint16_t present = 0;
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (modifier(record, keys[i])) present = static_cast<std::uint16_t>(present | (1u << i));
        append(frames, present);
        for (const auto& key : keys) append(frames, modifier(record, key).value_or(0.0));
    }
    frames += 'D';
    return write_all(kAnswerFd, frames) ? 0 : 1;
}

void set_limit(int resource, rlim_t value) {
    const rlimit limit{value, value};
    (void)::setrlimit(resource, &limit);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRUNE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KESTRUNE_ASAN 1
#endif

// Backstops beside the Lua allocator's cap and the parent's deadline: address space for the
// parser's tree and the records, processor time should the parent be gone, no core file.
void limit_child(const LuaLimits& limits, std::chrono::milliseconds max_parse_time, std::size_t page_bytes) {
    set_limit(RLIMIT_CORE, 0);
    const auto cpu = std::ceil(seconds_of(limits.max_time) + seconds_of(max_parse_time)) + 5;
    set_limit(RLIMIT_CPU, static_cast<rlim_t>(cpu));
#ifdef KESTRUNE_ASAN  // the sanitizer reserves far more address space than it uses
    (void)page_bytes;
#else
    std::size_t mapped_pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%zu", &mapped_pages) != 1) mapped_pages = 0;
        std::fclose(statm);
    }
    const std::size_t base = mapped_pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    set_limit(RLIMIT_AS, base + limits.max_memory + 16 * page_bytes + (std::size_t{512} << 20));
#endif
}

std::optional<std::string> read_input() {
    std::string input;
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return input;
        if (input.size() + static_cast<std::size_t>(n) > kMaxPageBytes) return std::nullopt;
        input.append(chunk, static_cast<std::size_t>(n));
    }
}

// ---- the parent ----

struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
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
        pid = -1;
        return status;
    }
};

std::string how_it_ended(int status) {
    if (WIFSIGNALED(status)) return fmt::format("signal {}", WTERMSIG(status));
    if (WIFEXITED(status)) return fmt::format("exit status {}", WEXITSTATUS(status));
    return "unknown status";
}

template <class T>
bool take(std::string_view& in, T& value) {
    if (in.size() < sizeof value) return false;
    std::memcpy(&value, in.data(), sizeof value);
    in.remove_prefix(sizeof value);
    return true;
}

// The child's answer, or nothing when it is not a whole one.
std::optional<Result<AramBalanceMap>> read_answer(std::string_view in) {
    if (in.starts_with('L')) in.remove_prefix(1);
    if (in.starts_with('E')) {
        in.remove_prefix(1);
        std::uint32_t length = 0;
        if (!take(in, length) || length > kMaxErrorBytes || in.size() != length) return std::nullopt;
        return Result<AramBalanceMap>(fail(decode_text(in, "UTF-8")));
    }
    AramBalanceMap map;
    const auto keys = aram_modifiers();
    while (in.starts_with('R')) {
        in.remove_prefix(1);
        std::int32_t id = 0;
        std::uint16_t present = 0;
        if (!take(in, id) || !take(in, present)) return std::nullopt;
        AramBalance record;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            double value = 0;
            if (!take(in, value)) return std::nullopt;
            if (present & (1u << i)) modifier(record, keys[i]) = value;
        }
        map[id] = record;
    }
    if (in != "D") return std::nullopt;
    return Result<AramBalanceMap>(std::move(map));
}

}  // namespace

bool is_evaluator_call(int argc, char** argv) { return argc >= 2 && std::string_view(argv[1]) == kEvaluatorFlag; }

int run_wiki_page_evaluator(int argc, char** argv) {
    struct stat answer {};
    if (argc != 2 || !is_evaluator_call(argc, argv) || ::fstat(kAnswerFd, &answer) != 0 || !S_ISFIFO(answer.st_mode)) {
        std::fprintf(stderr, "%s is internal to kestrune-app\n", kEvaluatorFlag);
        return 2;
    }
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::signal(SIGPIPE, SIG_DFL);

    const auto input = read_input();
    if (!input) return answer_error("Could not parse the Fandom page: the page could not be read");
    const std::size_t line_end = input->find('\n');
    LuaLimits limits;
    long long memory = 0, time_ms = 0, parse_ms = 0;
    if (line_end == std::string::npos ||
        std::sscanf(input->substr(0, line_end).c_str(), "%lld %lld %lld", &memory, &time_ms, &parse_ms) != 3 ||
        memory <= 0 || time_ms <= 0 || parse_ms <= 0)
        return answer_error("Could not parse the Fandom page: the page could not be read");
    limits.max_memory = static_cast<std::size_t>(memory);
    limits.max_time = std::chrono::milliseconds(time_ms);
    const std::string_view html = std::string_view(*input).substr(line_end + 1);
    limit_child(limits, std::chrono::milliseconds(parse_ms), html.size());

    const auto source = find_lua_source(html);
    if (!source) return answer_error("Could not find Lua script in Fandom page");
    if (!write_all(kAnswerFd, "L")) return 1;
    const auto map = evaluate_aram_module(*source, limits);
    return map ? answer_records(*map) : answer_error(map.error());
}

Result<AramBalanceMap> evaluate_wiki_page(std::string_view html, const PageEvaluation& evaluation,
                                          std::stop_token stop) {
    const auto cannot_start = [](const std::string& why) {
        return fail(fmt::format("Could not start the wiki module's evaluator: {}", why));
    };
    if (stop.stop_requested()) return fail(kEvaluationStopped);

    int input_pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input_pair) != 0) return cannot_start(errno_text(errno));
    auto input_ours = lifted(input_pair[0]);
    auto input_theirs = lifted(input_pair[1]);
    int answer_pair[2];
    if (::pipe2(answer_pair, O_CLOEXEC) != 0) return cannot_start(errno_text(errno));
    auto answer_ours = lifted(answer_pair[0]);
    auto answer_theirs = lifted(answer_pair[1]);
    Fd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!input_ours) return cannot_start(input_ours.error());
    if (!input_theirs) return cannot_start(input_theirs.error());
    if (!answer_ours) return cannot_start(answer_ours.error());
    if (!answer_theirs) return cannot_start(answer_theirs.error());
    if (wake.fd < 0) return cannot_start(errno_text(errno));

    // Standard input from our socket, the answer pipe as 3, nothing else inherited; no
    // environment, default signal dispositions and no blocked signal.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input_theirs->fd, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, answer_theirs->fd, kAnswerFd);
    posix_spawn_file_actions_addclosefrom_np(&actions, kAnswerFd + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string executable = evaluation.executable;
    std::string flag = kEvaluatorFlag;
    char* argv[] = {executable.data(), flag.data(), nullptr};
    char* envp[] = {nullptr};
    Child child;
    const int spawned = ::posix_spawn(&child.pid, executable.c_str(), &actions, &attributes, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    input_theirs->reset();
    answer_theirs->reset();
    if (spawned != 0) {
        child.pid = -1;
        return cannot_start(errno_text(spawned));
    }

    std::stop_callback on_stop(stop, [&wake] {
        const std::uint64_t one = 1;
        (void)!::write(wake.fd, &one, sizeof one);
    });

    const std::string header = fmt::format("{} {} {}\n", evaluation.lua.max_memory, evaluation.lua.max_time.count(),
                                           evaluation.max_parse_time.count());
    std::string_view pieces[2] = {header, html};
    std::size_t piece = 0;
    std::string answer;
    bool evaluating = false;
    auto deadline = std::chrono::steady_clock::now() + evaluation.max_parse_time;
    const auto out_of_time = [&] {
        return evaluating
                   ? ran_too_long(evaluation.lua)
                   : fmt::format("Could not parse the Fandom page in {:g} s", seconds_of(evaluation.max_parse_time));
    };

    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            child.kill_and_reap();
            return fail(out_of_time());
        }
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        pollfd fds[3] = {{answer_ours->fd, POLLIN, 0}, {wake.fd, POLLIN, 0}, {input_ours->fd, POLLOUT, 0}};
        const nfds_t count = input_ours->fd >= 0 ? 3 : 2;
        const int ready = ::poll(fds, count, static_cast<int>(std::min<long long>(wait, 60'000)));
        if (ready < 0 && errno != EINTR) {
            child.kill_and_reap();
            return fail(fmt::format("runtime error: the evaluator could not be watched: {}", errno_text(errno)));
        }
        if (ready <= 0) continue;
        if (fds[1].revents != 0) {
            child.kill_and_reap();
            return fail(kEvaluationStopped);
        }
        if (count == 3 && fds[2].revents != 0) {
            std::string_view& rest = pieces[piece];
            const ssize_t n = ::send(input_ours->fd, rest.data(), std::min<std::size_t>(rest.size(), 1 << 16),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) rest.remove_prefix(static_cast<std::size_t>(n));
            while (piece < 2 && pieces[piece].empty()) ++piece;
            // Sent, or the child is gone (its status tells why): either way no more to say.
            if (piece == 2 || (n < 0 && errno != EINTR && errno != EAGAIN)) input_ours->reset();
        }
        if (fds[0].revents != 0) {
            char chunk[64 * 1024];
            const ssize_t n = ::read(answer_ours->fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // the child's end closes only as it exits
            answer.append(chunk, static_cast<std::size_t>(n));
            if (answer.size() > max_answer_bytes()) {
                child.kill_and_reap();
                return fail(fmt::format("memory error: the module gave more than {} records", kMaxRecords));
            }
            if (!evaluating && answer.front() == 'L') {
                evaluating = true;
                deadline = std::chrono::steady_clock::now() + evaluation.lua.max_time + kKillGrace;
            }
        }
    }

    const int status = child.reap();
    if (auto result = read_answer(answer)) return std::move(*result);
    const std::string ended = fmt::format("the evaluator ended abnormally ({})", how_it_ended(status));
    if (evaluating) return fail(fmt::format("runtime error: {}", ended));
    return fail(fmt::format("Could not parse the Fandom page: {}", ended));
}

}  // namespace kestrune::fandom
