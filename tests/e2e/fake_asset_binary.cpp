// The image fetch of the end-to-end build: serves the test page's logo as "champion" 1,
// emits an event from the asset worker for "emit" <id>, and takes <id> milliseconds before
// failing for "slow" <id>, so the tests can watch the main loop stay free.

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "asset/asset_binary.h"
#include "context/page_files.h"
#include "ipc/events.h"

namespace kestrune::asset {

Result<AssetBinary> get_asset_binary(std::string_view kind, std::int64_t id) {
    auto logo = []() -> Result<AssetBinary> {
        auto bytes = context::page_files().get("/assets/logo.png");
        if (!bytes) return fail("no logo");
        return AssetBinary{std::move(*bytes), "image/png"};
    };
    if (kind == "champion" && id == 1) return logo();
    if (kind == "emit") {
        ipc::emit_event("test-event", nlohmann::ordered_json{{"id", id}, {"text", "事件"}});
        return logo();
    }
    if (kind == "slow" && id > 0 && id <= 10000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(id));
        return fail("slow image failed");
    }
    return fail("Invalid type string");
}

}  // namespace kestrune::asset
