/*
 * Runs the parse and the Lua evaluation of a page in a child process and brings the records back
 * over a pipe. The parent sends the limits and the page, watches the answer as it grows and moves
 * the deadline when the child reports that parsing is done. The child limits itself, finds the
 * script, evaluates it and writes either an error frame or all its records. The parent accepts
 * only a complete answer; anything else becomes an error naming how the child ended. Both ends
 * must agree on the frame layout below and on the order of aram_modifiers().
 */
#include "fandom/page_evaluation.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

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
#include "platform/child_process.h"

// The answer on descriptor 3, in the child's own byte order:
//   'L'                                  the page is parsed, the module's evaluation begins
//   'E' u32 length, the text             the evaluation's error; the last frame
//   'R' i32 id, u16 fields present, 10 doubles   one record
//   'D'                                  after the last record
// Standard input: "<max memory> <max time ms> <max parse ms>\n" and then the page text.

namespace kestrune::fandom {
namespace {

using platform::ChildEnd;

constexpr std::size_t kMaxRecords = std::size_t{1} << 16;  // a real module holds a few hundred
constexpr std::size_t kMaxErrorBytes = 16 * 1024;
constexpr std::size_t kMaxPageBytes = std::size_t{256} << 20;  // three times the fetch's body cap and more
// The child's own deadline ends the module first, with its own text, unless C code holds it.
constexpr auto kKillGrace = std::chrono::seconds(1);

// One record's frame, and the longest whole answer.
std::size_t record_bytes() { return 1 + 4 + 2 + aram_modifiers().size() * 8; }
// With the ten doubles of the layout above a record takes 1 + 4 + 2 + 80 = 87 bytes, so the cap is
// 1 + 65536 * 87 + 1 + 5 + 16384 = 5718023 bytes. It must grow with any new frame, or a full
// answer would be taken for one with too many records.
std::size_t max_answer_bytes() { return 1 + kMaxRecords * record_bytes() + 1 + 5 + kMaxErrorBytes; }

double seconds_of(std::chrono::milliseconds time) { return std::chrono::duration<double>(time).count(); }

// ---- the child ----

template <class T>
void append(std::string& out, T value) {
    // Copies the value's raw bytes, so T must be a plain number whose type and width match the
    // take() on the other side.
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

int answer_error(std::string_view text) {
    // The cut may split a multi-byte character; the parent decodes the text as UTF-8, which turns
    // the broken end into U+FFFD.
    text = text.substr(0, kMaxErrorBytes);
    std::string frame = "E";
    append(frame, static_cast<std::uint32_t>(text.size()));
    frame += text;
    // The exit status tells whether the answer was delivered, not whether the evaluation
    // succeeded: a delivered error also gives 0.
    return platform::write_answer(frame) ? 0 : 1;
}

int answer_records(const AramBalanceMap& map) {
    // Checked before any frame is built, so the parent gets a readable error instead of cutting
    // off an overlong answer.
    if (map.size() > kMaxRecords)
        return answer_error(fmt::format("memory error: the module gave more than {} records", kMaxRecords));
    std::string frames;
    frames.reserve(map.size() * record_bytes() + 1);
    const auto keys = aram_modifiers();
    for (const auto& [id, record] : map) {
        frames += 'R';
        append(frames, id);
        // Bit i stands for keys[i]: with only the fields 0 and 3 present the mask is 1 + 8 = 9.
        // Sixteen bits allow at most sixteen modifiers.
        std::uint16_t present = 0;
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (modifier(record, keys[i])) present = static_cast<std::uint16_t>(present | (1u << i));
        append(frames, present);
        // An absent field is still written, as 0.0, to keep each record the same length. The mask
        // is what tells it from a modifier that really is zero.
        for (const auto& key : keys) append(frames, modifier(record, key).value_or(0.0));
    }
    frames += 'D';
    return platform::write_answer(frames) ? 0 : 1;
}

void set_limit(int resource, rlim_t value) {
    // Soft and hard limit are set alike, so the soft one cannot simply be raised again later.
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
    // With the default 10 s for each phase this gives 20 + 5 = 25 s of processor time, beyond both
    // deadlines, so that the more specific errors normally come first.
    const auto cpu = std::ceil(seconds_of(limits.max_time) + seconds_of(max_parse_time)) + 5;
    set_limit(RLIMIT_CPU, static_cast<rlim_t>(cpu));
#ifdef KESTRUNE_ASAN  // the sanitizer reserves far more address space than it uses
    (void)page_bytes;
#else
    // RLIMIT_AS counts what is already mapped too, so the allowance is added to the current size.
    // The first field of statm is that size in pages; if it cannot be read, the base is 0.
    std::size_t mapped_pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%zu", &mapped_pages) != 1) mapped_pages = 0;
        std::fclose(statm);
    }
    const std::size_t base = mapped_pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // For a 1 MiB page and the default Lua limit the allowance over the base is 256 + 16 + 512 =
    // 784 MiB.
    set_limit(RLIMIT_AS, base + limits.max_memory + 16 * page_bytes + (std::size_t{512} << 20));
#endif
}

std::optional<std::string> read_input() {
    std::string input;
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        // A signal that interrupts the read is no failure; the same read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) return input;
        // The cap covers the header line as well as the page. It is tested before appending, so
        // the input never grows past it.
        if (input.size() + static_cast<std::size_t>(n) > kMaxPageBytes) return std::nullopt;
        input.append(chunk, static_cast<std::size_t>(n));
    }
}

// ---- the parent ----

template <class T>
bool take(std::string_view& in, T& value) {
    // When too few bytes are left, neither the value nor the input is changed.
    if (in.size() < sizeof value) return false;
    // Frames are packed without padding, so a field may lie at an unaligned address and has to be
    // copied out.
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
        // The error is the last frame, so its length must match the remaining bytes exactly; a
        // cut-off text and trailing bytes are both refused.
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
            // The value is consumed whether or not its bit is set, which keeps the reader in step
            // with the fixed record length.
            if (present & (1u << i)) modifier(record, keys[i]) = value;
        }
        map[id] = record;
    }
    // Without the closing 'D' the records may be only part of the table, as when the child died
    // while writing. They are then dropped rather than returned as complete.
    if (in != "D") return std::nullopt;
    return Result<AramBalanceMap>(std::move(map));
}

}  // namespace

bool is_evaluator_call(int argc, char** argv) { return argc >= 2 && std::string_view(argv[1]) == kEvaluatorFlag; }

int run_wiki_page_evaluator(int argc, char** argv) {
    if (argc != 2 || !is_evaluator_call(argc, argv) || !platform::has_answer_pipe()) {
        std::fprintf(stderr, "%s is internal to kestrune-app\n", kEvaluatorFlag);
        return 2;
    }
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // An ignored SIGPIPE would be inherited through exec. With the default action a write to a
    // pipe whose reader is gone ends the child.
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
    // Set after the input is read, because the allowance depends on the page's size, and before
    // the parser first touches the page.
    limit_child(limits, std::chrono::milliseconds(parse_ms), html.size());

    const auto source = find_lua_source(html);
    if (!source) return answer_error("Could not find Lua script in Fandom page");
    // Must go out before the evaluation starts: on this byte the parent replaces the parse
    // deadline with the module's own.
    if (!platform::write_answer("L")) return 1;
    const auto map = evaluate_aram_module(*source, limits);
    return map ? answer_records(*map) : answer_error(map.error());
}

Result<AramBalanceMap> evaluate_wiki_page(std::string_view html, const PageEvaluation& evaluation,
                                          std::stop_token stop) {
    if (stop.stop_requested()) return fail(kEvaluationStopped);
    const std::string header = fmt::format("{} {} {}\n", evaluation.lua.max_memory, evaluation.lua.max_time.count(),
                                           evaluation.max_parse_time.count());
    const platform::ChildRun run{
        .executable = evaluation.executable,
        .arguments = {kEvaluatorFlag},
        .input = {header, html},
        .max_time = evaluation.max_parse_time,
        .max_answer_bytes = max_answer_bytes(),
    };
    // The module's own time begins once the page is parsed.
    bool evaluating = false;
    const auto watch = [&](std::string_view answer, std::chrono::steady_clock::time_point& deadline) {
        // Only the first 'L' counts, so later output cannot extend the deadline again. front()
        // needs at least one byte of answer.
        if (evaluating || answer.front() != 'L') return;
        evaluating = true;
        // With the defaults this is 11 s from now: 10 s for the module and 1 s in which the child
        // can still report its own timeout.
        deadline = std::chrono::steady_clock::now() + evaluation.lua.max_time + kKillGrace;
    };
    auto end = platform::run_child(run, std::move(stop), watch);
    if (!end) return fail(fmt::format("Could not start the wiki module's evaluator: {}", end.error()));

    switch (end->why) {
        case ChildEnd::Why::OutOfTime:
            // The phase decides the text: after 'L' the module was too slow, before it the page's
            // parse was.
            if (evaluating) return fail(ran_too_long(evaluation.lua));
            return fail(
                fmt::format("Could not parse the Fandom page in {:g} s", seconds_of(evaluation.max_parse_time)));
        case ChildEnd::Why::Stopped: return fail(kEvaluationStopped);
        case ChildEnd::Why::AnswerTooLong:
            return fail(fmt::format("memory error: the module gave more than {} records", kMaxRecords));
        case ChildEnd::Why::Unwatchable:
            return fail(fmt::format("runtime error: the evaluator could not be watched: {}", end->error));
        case ChildEnd::Why::Exited: break;
    }
    // A whole answer is accepted whatever the exit status; the status only serves to describe an
    // end without one.
    if (auto result = read_answer(end->answer)) return std::move(*result);
    const std::string ended = fmt::format("the evaluator ended abnormally ({})", platform::how_it_ended(end->status));
    if (evaluating) return fail(fmt::format("runtime error: {}", ended));
    return fail(fmt::format("Could not parse the Fandom page: {}", ended));
}

}  // namespace kestrune::fandom
