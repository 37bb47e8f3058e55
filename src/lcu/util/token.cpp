#include "lcu/util/token.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "core/log.h"
#include "core/unicode_space.h"
#include "platform/proc_scan.h"

namespace kestrune::lcu::util {

std::atomic<std::uint32_t> CURRENT_PID{0};

namespace {

constexpr const char* kLogTarget = "kestrune_app_lib::lcu::util::token";
constexpr std::string_view kImageName = "leagueclientux.exe";

std::mutex g_root_mutex;
std::string g_proc_root = "/proc";

platform::ProcScan proc_scan() {
    std::lock_guard lock(g_root_mutex);
    return platform::ProcScan(g_proc_root);
}

// Full Unicode lower-casing cannot turn any other character into the letters of the
// image name as a contiguous run (U+0130 becomes "i" plus a combining dot), so ASCII
// lower-casing gives the same matches.
std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// One "--key[=value]" argument found in a command line, as the pattern
// --([^\s=]+)(?:=(?:"([^"]+)"|([^\s"]+)))? matches it, leftmost first.
struct Argument {
    size_t begin = 0;  // at the two hyphens
    size_t end = 0;    // just past the match
    std::string_view key;
    std::string_view value;  // empty when no value form matched
    size_t value_begin = 0;  // the value's span, quotes included; empty when none
    size_t value_end = 0;
    bool unterminated_quote = false;  // '=' followed by a '"' that never closes
};

bool is_space_at(std::string_view s, size_t i, size_t& next) {
    next = i;
    return text::is_unicode_space(text::next_char(s, next));
}

std::optional<Argument> next_argument(std::string_view s, size_t from) {
    for (size_t i = from; i + 1 < s.size(); ++i) {
        if (s[i] != '-' || s[i + 1] != '-') continue;
        size_t j = i + 2;
        for (size_t next = 0; j < s.size() && s[j] != '=' && !is_space_at(s, j, next);) j = next;
        if (j == i + 2) continue;  // "--" then nothing that can be a key
        Argument arg;
        arg.begin = i;
        arg.key = s.substr(i + 2, j - i - 2);
        arg.end = j;
        if (j < s.size() && s[j] == '=') {
            const size_t k = j + 1;
            if (k < s.size() && s[k] == '"') {
                const size_t close = s.find('"', k + 1);
                if (close == std::string_view::npos) {
                    arg.unterminated_quote = true;
                } else if (close > k + 1) {
                    arg.value = s.substr(k + 1, close - k - 1);
                    arg.value_begin = k;
                    arg.value_end = arg.end = close + 1;
                }
            } else {
                size_t m = k;
                for (size_t next = 0; m < s.size() && s[m] != '"' && !is_space_at(s, m, next);) m = next;
                if (m > k) {
                    arg.value = s.substr(k, m - k);
                    arg.value_begin = k;
                    arg.value_end = arg.end = m;
                }
            }
        }
        return arg;
    }
    return std::nullopt;
}

}  // namespace

Result<LcuAuth> parse_auth_arguments(std::string_view command_line) {
    std::map<std::string, std::string, std::less<>> args;
    size_t pos = 0;
    while (const auto arg = next_argument(command_line, pos)) {
        args.insert_or_assign(std::string(arg->key), std::string(arg->value));
        pos = arg->end;
    }

    const auto token = args.find("remoting-auth-token");
    if (token == args.end()) return fail("命令行中未找到remoting-auth-token参数");
    const auto port = args.find("app-port");
    if (port == args.end()) return fail("命令行中未找到app-port参数");

    // The port goes into the request address: only a plain number from 1 to 65535 will do.
    const std::string_view p = port->second;
    unsigned long number = 0;
    bool port_ok = !p.empty() && p.size() <= 5;
    for (char c : p) {
        if (c < '0' || c > '9')
            port_ok = false;
        else
            number = number * 10 + static_cast<unsigned>(c - '0');
    }
    port_ok = port_ok && number >= 1 && number <= 65535;
    if (token->second.empty() || !port_ok) return fail("命令行中未找到必要的认证参数");
    return LcuAuth{token->second, port->second};
}

std::string mask_argument_values(std::string_view command_line) {
    std::string out;
    size_t copied = 0;
    size_t pos = 0;
    while (const auto arg = next_argument(command_line, pos)) {
        pos = arg->end;
        if (arg->unterminated_quote) {
            // Everything after the open quote may belong to the value.
            const size_t quote = arg->end + 1;
            out.append(command_line.substr(copied, quote + 1 - copied));
            out.append("***");
            return out;
        }
        if (arg->value_end == 0) continue;
        size_t mask_end = arg->value_end;
        // In an argument quoted whole ("--key=a b") the parser's value stops at the blank;
        // the rest up to the closing quote is value all the same.
        if (arg->begin > 0 && command_line[arg->begin - 1] == '"' && command_line[arg->value_begin] != '"')
            mask_end = std::min(command_line.find('"', arg->value_end), command_line.size());
        out.append(command_line.substr(copied, arg->value_begin - copied));
        out.append("***");
        copied = mask_end;
        pos = std::max(pos, mask_end);
    }
    out.append(command_line.substr(copied));
    return out;
}

Result<std::string> get_process_command_line(std::uint32_t pid) {
    KLOG_INFO(kLogTarget, "尝试获取进程 {} 的命令行", pid);
    auto line = proc_scan().command_line(pid);
    if (!line) return fail(fmt::format("无法打开进程 {}: {}", pid, line.error()));
    KLOG_INFO(kLogTarget, "成功打开进程句柄");
    KLOG_INFO(kLogTarget, "成功获取命令行: {}", mask_argument_values(*line));
    return line;
}

Result<LcuAuth> get_auth_info() {
    KLOG_INFO(kLogTarget, "开始查找英雄联盟客户端进程...");
    auto processes = proc_scan().snapshot();
    if (!processes) return fail(fmt::format("无法创建进程快照: {}", processes.error()));

    std::vector<std::uint32_t> candidates;
    for (const auto& p : *processes)
        if (ascii_lower(p.image_name).find(kImageName) != std::string::npos) candidates.push_back(p.pid);
    KLOG_INFO(kLogTarget, "找到 {} 个进程", candidates.size());
    if (candidates.empty()) return fail("未找到英雄联盟客户端进程");

    std::optional<std::string> winner;
    const std::uint32_t remembered = CURRENT_PID.load();
    for (const auto pid : candidates) {
        if (pid == remembered) {
            KLOG_INFO(kLogTarget, "跳过当前PID: {}", pid);
            continue;
        }
        KLOG_INFO(kLogTarget, "正在检查PID: {}", pid);
        auto line = get_process_command_line(pid);
        if (!line) {
            KLOG_INFO(kLogTarget, "获取进程 {} 的命令行失败: {}", pid, line.error());
            continue;
        }
        if (line->empty()) {
            KLOG_INFO(kLogTarget, "进程 {} 的命令行为空", pid);
            continue;
        }
        CURRENT_PID.store(pid);
        KLOG_INFO(kLogTarget, "找到有效进程，PID: {}", pid);
        winner = std::move(*line);
        break;
    }

    if (!winner) {
        const std::uint32_t current = CURRENT_PID.load();
        KLOG_INFO(kLogTarget, "未找到有效的命令行，尝试使用当前PID: {}", current);
        if (current == 0) return fail("未找到有效的英雄联盟客户端进程");
        winner = TRY(get_process_command_line(current));
    }
    return parse_auth_arguments(*winner);
}

void set_proc_root_for_testing(std::string root) {
    std::lock_guard lock(g_root_mutex);
    g_proc_root = root.empty() ? "/proc" : std::move(root);
}

}  // namespace kestrune::lcu::util
