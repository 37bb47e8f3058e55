// The shell operations the page reaches as "plugin:<area>|<operation>", after the permission
// check: the rows of every service, and the look-up. Main thread.

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "core/log.h"
#include "shell/services/service_row.h"

namespace kestrune::shell {
namespace {

constexpr const char* kLogTarget = "kestrune_app_lib::shell::services";

std::vector<const ServiceRow*> collect_rows() {
    std::vector<const ServiceRow*> rows;
    for (auto service :
         {window_service(), app_service(), opener_service(), process_service(), updater_service(), http_service()}) {
        for (const ServiceRow& row : service) rows.push_back(&row);
    }
    return rows;
}

}  // namespace

std::span<const ServiceRow* const> service_rows() {
    static const std::vector<const ServiceRow*> rows = collect_rows();
    return rows;
}

void run_shell_operation(App::Impl& impl, std::string_view op, const ipc::Payload& args, const Scope& scope,
                         ipc::Responder responder) {
    const auto rows = service_rows();
    const auto row = std::ranges::find(rows, op, &ServiceRow::operation);
    // A plugin's operation runs only in a shell built with that plugin.
    if (row == rows.end() || ((*row)->plugin && impl.plugins.count(*(*row)->plugin) == 0)) {
        KLOG_DEBUG(kLogTarget, "Granted operation {} has no service here", op);
        responder.answer(fail(fmt::format("{} is not available", op)));
        return;
    }
    const ServiceCall call{op, args, scope};
    if ((*row)->start) {
        (*row)->start(impl, call, std::move(responder));
        return;
    }
    auto result = (*row)->run(impl, call);
    if (!result) {
        responder.answer(fail(result.error()));
    } else {
        responder.answer(result->dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace));
    }
}

}  // namespace kestrune::shell
