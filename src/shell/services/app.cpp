// The app service: the program's name, identifier and version from its context.

#include <fmt/format.h>

#include "shell/services/service_row.h"

namespace kestrune::shell {
namespace {

Result<ipc::Json> name(App::Impl& impl, const ServiceCall&) { return ipc::Json(impl.context.package.name); }

Result<ipc::Json> identifier(App::Impl& impl, const ServiceCall&) { return ipc::Json(impl.context.identifier); }

Result<ipc::Json> version(App::Impl& impl, const ServiceCall&) {
    const auto& v = impl.context.package.version;
    // Just the three numbers joined with dots: major 1, minor 4 and patch 2 give the page "1.4.2".
    return ipc::Json(fmt::format("{}.{}.{}", v.major, v.minor, v.patch));
}

// None of these rows names a plugin, so run_shell_operation skips its plugin test and they answer
// whatever the shell was built with.
constexpr ServiceRow kRows[] = {
    {"plugin:app|name", std::nullopt, name},
    {"plugin:app|identifier", std::nullopt, identifier},
    {"plugin:app|version", std::nullopt, version},
};

}  // namespace

std::span<const ServiceRow> app_service() { return kRows; }

}  // namespace kestrune::shell
