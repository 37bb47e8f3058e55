// The updater's operations: the check and the download run as tasks off the main thread and
// answer the page later; an offered release waits here under a handle until the page installs
// it. The access keys never pass through the page.

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "core/log.h"
#include "core/record/codec.h"
#include "core/runtime.h"
#include "ipc/args.h"
#include "ipc/events.h"
#include "shell/services/service_row.h"
#include "shell/services/update_records.h"
#include "updater/install.h"
#include "updater/updater.h"

namespace kestrune::shell {

// Shared by the main thread and the tasks: `mutex` guards the pending releases, the next handle
// and the installed record, while the updater is const and is used without the lock.
struct UpdaterService {
    explicit UpdaterService(updater::UpdaterConfig config) : updater(std::move(config)) {}
    const updater::Updater updater;
    std::mutex mutex;
    std::map<std::uint32_t, updater::Update> pending;  // by handle; one per check, few in all
    // Counts up from 1, so the lowest key in `pending` is the oldest offer as long as the counter
    // has not wrapped.
    std::uint32_t next_rid = 1;
    // Set when an install finishes and emptied by take(), either for a restart or before the next
    // install.
    std::optional<updater::Installed> installed;  // waiting for the restart
};

namespace {

constexpr std::int64_t kMaxCheckTimeoutMs = 120'000;
constexpr std::int64_t kDefaultCheckTimeoutMs = 30'000;
constexpr std::size_t kMaxPendingUpdates = 16;

UpdateRecord update_record(std::uint32_t rid, const updater::Update& u) {
    return UpdateRecord{.rid = rid,
                        .current_version = u.current_version,
                        .version = u.version,
                        .date = u.date,
                        .body = u.body,
                        .raw_json = u.raw_json};
}

std::string progress_message(const updater::DownloadEvent& e) {
    using Kind = updater::DownloadEvent::Kind;
    switch (e.kind) {
        case Kind::Started: return record::encode_record(DownloadStarted{.data = {.content_length = e.content_length}});
        case Kind::Progress: return record::encode_record(DownloadProgress{.data = {.chunk_length = e.chunk_length}});
        // Leaves the switch for the return below, so the function has a result on every path.
        case Kind::Finished: break;
    }
    return record::encode_record(DownloadFinished{});
}

// A number argument that may be absent.
Result<std::optional<std::int64_t>> optional_number(const ipc::Payload& args, std::string_view key) {
    const auto* json = std::get_if<ipc::Json>(&args);
    // A payload that is not a JSON object counts as one without the argument; the caller then uses
    // its default or reports it missing.
    if (json == nullptr || !json->is_object()) return std::optional<std::int64_t>{};
    const auto it = json->find(key);
    if (it == json->end() || it->is_null()) return std::optional<std::int64_t>{};
    // A string such as "7" or a fraction such as 1.5 is an error here, not an absent value, so a
    // caller does not quietly fall back to its default.
    if (!it->is_number_integer() && !it->is_number_unsigned())
        return fail(fmt::format("`{}` is not a whole number", key));
    return std::optional<std::int64_t>(it->get<std::int64_t>());
}

void check(UpdaterService& service, std::shared_ptr<UpdaterService> keep, const ipc::Payload& args,
           ipc::Responder responder) {
    // Read before the task is spawned: `args` is a reference to the caller's payload, and the task
    // captures the finished number instead.
    auto timeout = optional_number(args, "timeout");
    if (!timeout) return responder.answer(fail(timeout.error()));
    // No timeout gives 30000 ms; 0 or a negative number becomes 1, and 500000 becomes 120000.
    const std::int64_t ms = std::clamp<std::int64_t>(timeout->value_or(kDefaultCheckTimeoutMs), 1, kMaxCheckTimeoutMs);
    auto shared = std::make_shared<ipc::Responder>(std::move(responder));
    Runtime::instance().spawn_detached(Lane::Local, [&service, keep, ms, shared](std::stop_token stop) {
        auto found = service.updater.check(std::chrono::milliseconds(ms), stop);
        if (!found) return shared->answer(fail(found.error()));
        // The check worked but found no release: the page gets a JSON null, already written as
        // text.
        if (!*found) return shared->answer(std::string("null"));
        std::lock_guard lock(service.mutex);
        // The map is ordered by handle, so its first entry is the oldest. With handles 1 to 16
        // waiting, the next check drops 1 and stores 17; installing 1 then answers that the update
        // is no longer known.
        if (service.pending.size() >= kMaxPendingUpdates) service.pending.erase(service.pending.begin());
        const std::uint32_t rid = service.next_rid++;
        // Encoded before the move below, which leaves the release's strings in an unspecified
        // state.
        std::string text = record::encode_record(update_record(rid, **found));
        service.pending.emplace(rid, std::move(**found));
        // Answered after the release is stored, so the page cannot name a handle that the map does
        // not hold yet.
        shared->answer(std::move(text));
    });
}

std::optional<updater::Installed> take(UpdaterService& service) {
    std::lock_guard lock(service.mutex);
    // Moving out of an optional leaves it engaged, so the exchange puts nullopt in its place. Of
    // two callers, one gets the record and the other gets nothing.
    return std::exchange(service.installed, std::nullopt);
}

void download_and_install(UpdaterService& service, std::shared_ptr<UpdaterService> keep, std::filesystem::path exe,
                          const ipc::Payload& args, ipc::Responder responder) {
    constexpr std::string_view kOp = "plugin:updater|download_and_install";
    auto rid = optional_number(args, "rid");
    if (!rid) return responder.answer(fail(rid.error()));
    if (!*rid) return responder.answer(fail(ipc::invalid_args("rid", kOp, "missing")));
    auto channel = optional_number(args, "onEvent");
    if (!channel) return responder.answer(fail(channel.error()));
    std::optional<updater::Update> update;
    {
        // The release is copied and stays in the map, so the page can try the same handle again
        // after a failed download. The lock covers the look-up alone.
        std::lock_guard lock(service.mutex);
        if (auto it = service.pending.find(static_cast<std::uint32_t>(**rid)); it != service.pending.end())
            update = it->second;
    }
    if (!update) return responder.answer(fail("the update is no longer known; check again"));
    if (exe.empty()) return responder.answer(fail("cannot find the program's own file"));

    auto shared = std::make_shared<ipc::Responder>(std::move(responder));
    // Channel 7 gives "channel:7". Without a channel the name stays empty, and `report` then sends
    // no progress.
    const std::string channel_event = *channel ? fmt::format("channel:{}", **channel) : std::string();
    Runtime::instance().spawn_detached(
        Lane::Loop, [&service, keep, exe, shared, channel_event, update = std::move(*update)](std::stop_token stop) {
            auto report = [&](const updater::DownloadEvent& e) {
                if (!channel_event.empty()) ipc::emit_event_text(channel_event, progress_message(e));
            };
            // A release installed before without a restart is taken back first: the old file
            // kept beside the program stays the one that this process runs.
            if (auto earlier = take(service)) {
                if (auto back = updater::restore_previous(*earlier); !back) return shared->answer(fail(back.error()));
            }
            // Runs without the lock, so a check or a restart does not wait for the whole download.
            auto done = service.updater.download_and_install(update, exe, report, stop);
            if (!done) return shared->answer(fail(done.error()));
            {
                std::lock_guard lock(service.mutex);
                // Recorded before the page is answered, so a restart it asks for on that answer
                // finds the install and can undo it if the new program does not start.
                service.installed = std::move(*done);
            }
            shared->answer(std::string("null"));
        });
}

// The service, made on first use from the context's updater section and the running version.
UpdaterService& updater_of(App::Impl& impl) {
    if (!impl.updater) {
        const auto& v = impl.context.package.version;
        const auto section = impl.context.plugins.value("updater", ipc::Json::object());
        impl.updater = std::make_shared<UpdaterService>(
            updater::UpdaterConfig::from_context(section, fmt::format("{}.{}.{}", v.major, v.minor, v.patch)));
    }
    return *impl.updater;
}

void start_check(App::Impl& impl, const ServiceCall& call, ipc::Responder responder) {
    check(updater_of(impl), impl.updater, call.args, std::move(responder));
}

void start_download_and_install(App::Impl& impl, const ServiceCall& call, ipc::Responder responder) {
    download_and_install(updater_of(impl), impl.updater, impl.executable, call.args, std::move(responder));
}

// The page downloads and installs in one step; the two halves on their own are not offered.
Result<ipc::Json> not_offered(App::Impl&, const ServiceCall& call) {
    return fail(fmt::format("{} is not available", call.operation));
}

// Rows with a null `run` must have `start` set: run_shell_operation looks at `start` first and
// otherwise calls `run` without a test.
constexpr ServiceRow kRows[] = {
    {"plugin:updater|check", Plugin::Updater, nullptr, start_check},
    {"plugin:updater|download", Plugin::Updater, not_offered},
    {"plugin:updater|install", Plugin::Updater, not_offered},
    {"plugin:updater|download_and_install", Plugin::Updater, nullptr, start_download_and_install},
};

}  // namespace

std::span<const ServiceRow> updater_service() { return kRows; }

std::optional<updater::Installed> take_installed_update(App::Impl& impl) {
    // Without a service nothing was installed, and a restart has no reason to make one.
    if (!impl.updater) return std::nullopt;
    return take(*impl.updater);
}

}  // namespace kestrune::shell
