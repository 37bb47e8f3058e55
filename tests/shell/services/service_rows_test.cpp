// The shell's operation rows against the window's permission table: every row is reachable,
// no operation has two rows, and every granted operation of the updater and the page's HTTP
// has its row, so each of them answers its area's own text.

#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "shell/permissions.h"
#include "shell/services/service_row.h"

namespace kestrune::shell {
namespace {

TEST(ServiceRows, AreUniqueAndGrantedToTheMainWindow) {
    const Caller main{"main", "main", Origin::Local};
    std::set<std::string_view> seen;
    for (const ServiceRow* row : service_rows()) {
        EXPECT_TRUE(seen.insert(row->operation).second) << row->operation;
        EXPECT_TRUE(main_window_permissions().authorize(row->operation, main).has_value()) << row->operation;
        EXPECT_TRUE((row->run == nullptr) != (row->start == nullptr)) << "exactly one handler: " << row->operation;
    }
}

TEST(ServiceRows, CoverEveryGrantedOperationOfTheAreasThatAnswerAsAWhole) {
    std::set<std::string_view> rows;
    for (const ServiceRow* row : service_rows()) rows.insert(row->operation);
    int covered = 0;
    for (const auto& [op, grants] : main_window_permissions().grants()) {
        if (!op.starts_with("plugin:updater|") && !op.starts_with("plugin:http|")) continue;
        EXPECT_TRUE(rows.contains(op)) << op;
        ++covered;
    }
    EXPECT_EQ(covered, 9);
}

}  // namespace
}  // namespace kestrune::shell
