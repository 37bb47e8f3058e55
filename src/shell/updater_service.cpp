// The updater's operations: the check and the download run as tasks off the main thread and
// answer the page later; an offered release waits here under a handle until the page installs
// it. The access keys never pass through the page.

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>

#include <fmt/format.h>

#include "command/args.h"
#include "core/log.h"
#include "core/runtime.h"
#include "shell/shell_impl.h"
#include "updater/install.h"
#include "updater/updater.h"

namespace kestrune::shell {

// Shared between the main thread and the running tasks. `updater` is const and used without the
// lock; `mutex` guards `pending` and `next_rid`, so touch those two only while holding it.
struct UpdaterService {
    explicit UpdaterService(updater::UpdaterConfig config) : updater(std::move(config)) {}
    const updater::Updater updater;
    std::mutex mutex;
    std::map<std::uint32_t, updater::Update> pending;  // by handle; one per check, few in all
    std::uint32_t next_rid = 1;
};

namespace {

constexpr std::int64_t kMaxCheckTimeoutMs = 120'000;
constexpr std::int64_t kDefaultCheckTimeoutMs = 30'000;
// A page that checks again and again without installing cannot grow the map past this count.
constexpr std::size_t kMaxPendingUpdates = 16;

// An unknown date or body is sent as an explicit null, so the keys are present in every record.
command::Json update_record(std::uint32_t rid, const updater::Update& u) {
    command::Json j = command::Json::object();
    j["rid"] = rid;
    j["currentVersion"] = u.current_version;
    j["version"] = u.version;
    j["date"] = u.date ? command::Json(*u.date) : command::Json(nullptr);
    j["body"] = u.body ? command::Json(*u.body) : command::Json(nullptr);
    j["rawJson"] = u.raw_json;
    return j;
}

// Turns a download step into the message sent on the page's channel. A length the server did not
// give becomes null, and "Finished" carries no "data" key at all.
command::Json progress_message(const updater::DownloadEvent& e) {
    using Kind = updater::DownloadEvent::Kind;
    command::Json m = command::Json::object();
    switch (e.kind) {
        case Kind::Started:
            m["event"] = "Started";
            m["data"] = {{"contentLength", e.content_length ? command::Json(*e.content_length) : command::Json(nullptr)}};
            break;
        case Kind::Progress:
            m["event"] = "Progress";
            m["data"] = {{"chunkLength", e.chunk_length}};
            break;
        case Kind::Finished: m["event"] = "Finished"; break;
    }
    return m;
}

// A number argument that may be absent.
Result<std::optional<std::int64_t>> optional_number(const command::Payload& args, std::string_view key) {
    // Arguments that are no JSON object, a missing key and an explicit null all count as absent
    // and succeed with an empty optional. Only a present value of the wrong kind fails, such as
    // 1.5 or "5".
    const auto* json = std::get_if<command::Json>(&args);
    if (json == nullptr || !json->is_object()) return std::optional<std::int64_t>{};
    const auto it = json->find(key);
    if (it == json->end() || it->is_null()) return std::optional<std::int64_t>{};
    if (!it->is_number_integer() && !it->is_number_unsigned()) return fail(fmt::format("`{}` is not a whole number", key));
    return std::optional<std::int64_t>(it->get<std::int64_t>());
}

// Bad arguments are answered at once on the calling thread; otherwise the task answers exactly
// once, with an error, null or the record of the offered release.
void check(UpdaterService& service, std::shared_ptr<UpdaterService> keep, const command::Payload& args,
           command::Responder responder) {
    auto timeout = optional_number(args, "timeout");
    if (!timeout) return responder.answer(fail(timeout.error()));
    // No timeout gives 30000 ms; 0 or a negative number becomes 1, and 500000 is cut to 120000.
    const std::int64_t ms = std::clamp<std::int64_t>(timeout->value_or(kDefaultCheckTimeoutMs), 1, kMaxCheckTimeoutMs);
    auto shared = std::make_shared<command::Responder>(std::move(responder));
    // `service` is a plain reference, so `keep` must travel with the task: it holds the object
    // alive until the task ends.
    Runtime::instance().spawn_detached(Lane::Local, [&service, keep, ms, shared](std::stop_token stop) {
        auto found = service.updater.check(std::chrono::milliseconds(ms), stop);
        if (!found) return shared->answer(fail(found.error()));
        // The answer is JSON text, so this is the null value that tells the page there is no newer
        // release.
        if (!*found) return shared->answer(std::string("null"));
        // Taken only after the check has returned, so a slow server does not block others that
        // need the map.
        std::lock_guard lock(service.mutex);
        // Handles rise and the map is ordered by them, so the first entry is the oldest offer.
        // With 1 to 16 held, the next release gets 17 and handle 1 is forgotten.
        if (service.pending.size() >= kMaxPendingUpdates) service.pending.erase(service.pending.begin());
        const std::uint32_t rid = service.next_rid++;
        // Built before the update is moved into the map, as the moved-from object could no longer
        // be read.
        const command::Json record = update_record(rid, **found);
        service.pending.emplace(rid, std::move(**found));
        shared->answer(record.dump());
    });
}

void download_and_install(UpdaterService& service, std::shared_ptr<UpdaterService> keep, std::filesystem::path exe,
                          const command::Payload& args, command::Responder responder) {
    constexpr std::string_view kOp = "plugin:updater|download_and_install";
    auto rid = optional_number(args, "rid");
    if (!rid) return responder.answer(fail(rid.error()));
    // An absent handle passes `optional_number` as a success, so it needs its own test here,
    // unlike "onEvent", which may be left out.
    if (!*rid) return responder.answer(fail(command::invalid_args("rid", kOp, "missing")));
    auto channel = optional_number(args, "onEvent");
    if (!channel) return responder.answer(fail(channel.error()));
    std::optional<updater::Update> update;
    {
        // The update is copied and its entry stays, so the lock is not held during the download
        // and the page can try the same handle again after a failure.
        std::lock_guard lock(service.mutex);
        if (auto it = service.pending.find(static_cast<std::uint32_t>(**rid)); it != service.pending.end()) update = it->second;
    }
    if (!update) return responder.answer(fail("the update is no longer known; check again"));
    if (exe.empty()) return responder.answer(fail("cannot find the program's own file"));

    auto shared = std::make_shared<command::Responder>(std::move(responder));
    // Channel 7 gives the event name "channel:7"; an empty name means the page asked for no
    // progress.
    const std::string channel_event = *channel ? fmt::format("channel:{}", **channel) : std::string();
    // The task owns copies of the path, the channel name and the update, so it never reaches back
    // into the main thread's `App::Impl`.
    Runtime::instance().spawn_detached(
        Lane::Loop, [&service, keep, exe, shared, channel_event, update = std::move(*update)](std::stop_token stop) {
            auto report = [&](const updater::DownloadEvent& e) {
                if (!channel_event.empty()) emit_event(channel_event, progress_message(e));
            };
            auto done = service.updater.download_and_install(update, exe, report, stop);
            if (!done) return shared->answer(fail(done.error()));
            shared->answer(std::string("null"));
        });
}

}  // namespace

// Makes the service on first use and passes the operation on. `impl.updater` is tested and set
// without a lock, so this must stay on the main thread.
void run_updater_operation(App::Impl& impl, std::string_view op, const command::Payload& args,
                           command::Responder responder) {
    if (!impl.updater) {
        // The running version is passed as text, such as "1.2.3", and a context without an
        // "updater" section yields an empty object.
        const auto& v = impl.context.package.version;
        const auto section = impl.context.plugins.value("updater", command::Json::object());
        impl.updater = std::make_shared<UpdaterService>(
            updater::UpdaterConfig::from_context(section, fmt::format("{}.{}.{}", v.major, v.minor, v.patch)));
    }
    UpdaterService& service = *impl.updater;
    if (op == "plugin:updater|check") return check(service, impl.updater, args, std::move(responder));
    if (op == "plugin:updater|download_and_install") {
        return download_and_install(service, impl.updater, impl.executable, args, std::move(responder));
    }
    // A granted name that nothing above handles still gets an error, so the page is not left
    // waiting for an answer.
    KLOG_DEBUG("kestrune_app_lib::shell::services", "Granted operation {} has no service here", op);
    responder.answer(fail(fmt::format("{} is not available", op)));
}

}  // namespace kestrune::shell
