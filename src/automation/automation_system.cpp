/*
 * Keeps the automation tasks in step with their switches in the settings. One table ties each
 * settings key to a task name, a body and its log lines. Start-up reads every switch, starts the
 * tasks that are on, then registers a listener; from then on each reported change is looked up in
 * the same table and starts or stops its task through the shared manager.
 */
#include "automation/automation_system.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "automation/accept_match.h"
#include "automation/champion_select.h"
#include "automation/start_match.h"
#include "automation/task_registry.h"
#include "config/defaults.h"
#include "core/log.h"

namespace kestrune::automation {
namespace {

constexpr const char* kLogTarget = "kestrune_app_lib::automation";

// One row per switch, used by both start-up and the change handler. value_line and invalid_line
// are format strings that take the value, so each needs exactly one {}; the other lines are logged
// as plain text.
struct SwitchRow {
    std::string_view key;
    const char* task;
    TaskBody (*body)(config::Store& store);
    const char* value_line;    // start-up
    const char* enabled_line;  // start-up
    const char* enabling_line;
    const char* disabling_line;
    const char* invalid_line;
};

// The store parameter is unused here and in the next function, but gives all the bodies the one
// signature the table needs.
TaskBody start_match_body(config::Store&) {
    return [](std::stop_token stop) { start_match_automation(stop); };
}
TaskBody accept_match_body(config::Store&) {
    return [](std::stop_token stop) { accept_match_automation(stop); };
}
// The task keeps a reference to the store, not a copy, so the store must outlive the task. The
// same holds for pick_body.
TaskBody ban_body(config::Store& store) {
    return [&store](std::stop_token stop) { champion_ban_automation(store, stop); };
}
TaskBody pick_body(config::Store& store) {
    return [&store](std::stop_token stop) { champion_select_automation(store, stop); };
}

// In the order start-up reads them.
constexpr std::array<SwitchRow, 4> kSwitches{{
    {"settings.auto.startMatchSwitch", "start_match", &start_match_body, "Auto-start match config value: {}",
     "Auto-start match is enabled, starting task", "Config: Enabling match automation",
     "Config: Disabling match automation", "Invalid value for startMatchSwitch: {}"},
    {"settings.auto.acceptMatchSwitch", "accept_match", &accept_match_body, "Auto-accept match config value: {}",
     "Auto-accept match is enabled, starting task", "Config: Enabling accept match automation",
     "Config: Disabling accept match automation", "Invalid value for acceptMatchSwitch: {}"},
    {"settings.auto.banChampionSwitch", "ban_champion", &ban_body, "Auto-ban champion config value: {}",
     "Auto-ban champion is enabled, starting task", "Config: Enabling champion ban automation",
     "Config: Disabling champion ban automation", "Invalid value for banChampionSwitch: {}"},
    {"settings.auto.pickChampionSwitch", "pick_champion", &pick_body, "Auto-pick champion config value: {}",
     "Auto-pick champion is enabled, starting task", "Config: Enabling champion select automation",
     "Config: Disabling champion select automation", "Invalid value for pickChampionSwitch: {}"},
}};

}  // namespace

void start_automation_system(config::Store& store) {
    KLOG_INFO(kLogTarget, "========== Starting Automation System ==========");
    // Created before the listener is registered, because the change handler only looks the manager
    // up and gives up when there is none.
    AutomationManager& manager = ensure_automation_manager();
    KLOG_INFO(kLogTarget, "Initializing automation tasks");
    for (const SwitchRow& row : kSwitches) {
        const config::Value value = store.get(row.key);
        // The format comes from the table at run time, so fmt::runtime is needed and the compiler
        // does not check it.
        KLOG_INFO(kLogTarget, fmt::runtime(row.value_line), value.debug_text());
        // Only a definite true starts a task. False and an unreadable value both leave it
        // unstarted, with no warning at this stage.
        if (config::read_switch_value(value) == std::optional<bool>(true)) {
            KLOG_INFO(kLogTarget, "{}", row.enabled_line);
            manager.start_task(row.task, row.body(store));
        }
    }
    KLOG_INFO(kLogTarget, "Automation tasks initialization completed");
    KLOG_INFO(kLogTarget, "Registering configuration change callbacks");
    store.register_listener([&store](std::string_view key, const config::Value& value) {
        on_automation_config_changed(store, key, value);
    });
    KLOG_INFO(kLogTarget, "========== Automation System Started ==========");
}

void on_automation_config_changed(config::Store& store, std::string_view key, const config::Value& value) {
    KLOG_INFO(kLogTarget, "Config changed: {} = {}", key, value.debug_text());
    AutomationManager* manager = automation_manager();
    if (!manager) {
        KLOG_ERROR(kLogTarget, "AutomationManager not initialized when config changed!");
        return;
    }
    // Keys must match in full. Setting "settings.auto.acceptMatchSwitch" to false finds the second
    // row, logs its disabling line and stops "accept_match".
    const auto row = std::ranges::find(kSwitches, key, &SwitchRow::key);
    if (row == kSwitches.end()) {
        KLOG_DEBUG(kLogTarget, "Config changed for unmonitored key: {}", key);
        return;
    }
    const std::optional<bool> on = config::read_switch_value(value);
    // An unreadable value is not taken as off: it is logged, and the task stays as it was, running
    // or not.
    if (!on) {
        KLOG_WARN(kLogTarget, fmt::runtime(row->invalid_line), value.debug_text());
    } else if (*on) {
        KLOG_INFO(kLogTarget, "{}", row->enabling_line);
        manager->start_task(row->task, row->body(store));
    } else {
        KLOG_INFO(kLogTarget, "{}", row->disabling_line);
        manager->stop_task(row->task);
    }
}

}  // namespace kestrune::automation
