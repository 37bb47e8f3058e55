// The page's HTTP operations: granted to the window, refused here, since the page reaches
// the network only through the system's commands.

#include "shell/services/service_row.h"

namespace kestrune::shell {
namespace {

Result<ipc::Json> not_offered(App::Impl&, const ServiceCall&) { return fail("HTTP from the page is not offered"); }

constexpr ServiceRow kRows[] = {
    {"plugin:http|fetch", std::nullopt, not_offered},
    {"plugin:http|fetch_cancel", std::nullopt, not_offered},
    {"plugin:http|fetch_send", std::nullopt, not_offered},
    {"plugin:http|fetch_read_body", std::nullopt, not_offered},
    {"plugin:http|fetch_cancel_body", std::nullopt, not_offered},
};

}  // namespace

std::span<const ServiceRow> http_service() { return kRows; }

}  // namespace kestrune::shell
