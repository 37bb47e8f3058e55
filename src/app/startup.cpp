/*
 * Prepares logging and writes the start banner. init_logging must run before log_banner, whose
 * lines go through the logger it installs.
 */
#include "app/startup.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/log.h"
#include "core/text.h"

namespace kestrune::app {
namespace {

constexpr const char* kLogTarget = "kestrune_app";

const char* error_kind(int code) {
    switch (code) {
        case ENOENT: return "NotFound";
        case EACCES:
        case EPERM: return "PermissionDenied";
        default: return "Uncategorized";
    }
}

// The outcome of reading the working directory in debug form: Ok("<path>") or Err(<error>).
std::string working_directory_debug() {
    // The error_code overload reports a failure without throwing, so an unreadable working
    // directory still gives a banner line, such as Err(Os { code: 2, kind: NotFound, ... }) for
    // ENOENT.
    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    if (ec) {
        return fmt::format("Err(Os {{ code: {}, kind: {}, message: {} }})", ec.value(), error_kind(ec.value()),
                           text::debug_quote(ec.message()));
    }
    return fmt::format("Ok({})", text::debug_quote(cwd.string()));
}

}  // namespace

void init_logging() {
    // The default must be in place before the logger reads the variable and before getenv below,
    // which returns null for an unset one.
    log::ensure_level_variable();
    log::init_from_env();
    KLOG_DEBUG(kLogTarget, "Log filter: {}={}", log::kLevelVariable,
               text::debug_quote(std::getenv(log::kLevelVariable)));
}

void log_banner() {
    // Parentheses matter: with braces this would be a two-character string, not 40 equals signs.
    const std::string rule(40, '=');
    KLOG_INFO(kLogTarget, "{}", rule);
    KLOG_INFO(kLogTarget, "Starting kestrune-app with the asset:// protocol");
    KLOG_INFO(kLogTarget, "Current working directory: {}", working_directory_debug());
    KLOG_INFO(kLogTarget, "Config file path: config.yaml");
    KLOG_INFO(kLogTarget, "{}", rule);
}

}  // namespace kestrune::app
