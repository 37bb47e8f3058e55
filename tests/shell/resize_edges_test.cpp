/*
 * Checks which window edge, if any, a pointer position takes hold of for resizing, and which
 * cursor name belongs to each edge. The positions sit on both sides of each boundary in a window
 * of fixed size, so a band that is one pixel too wide or too narrow fails.
 */
#include "shell/resize_edges.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrune::shell {
namespace {

// An empty edge means that the position does not start a resize.
struct Case {
    double x;
    double y;
    std::optional<GdkWindowEdge> edge;
};

// The side bands are 5 pixels deep: y from 0 to 4 is north, and with a height of 800 y from 795 to
// 799 is south. Within a band, the 16 pixels next to a corner belong to the corner, so x = 15 is
// north-west and x = 16 plain north; on the right the corner begins at 1184. Positions outside the
// window, such as -1 or 1200, have no edge.
TEST(ResizeEdges, BandsAlongTheSidesAndLongerStretchesAtTheCorners) {
    constexpr int w = 1200;
    constexpr int h = 800;
    const Case cases[] = {
        {600, 400, std::nullopt},
        {600, 5, std::nullopt},
        {5, 400, std::nullopt},
        {600, 0, GDK_WINDOW_EDGE_NORTH},
        {600, 4, GDK_WINDOW_EDGE_NORTH},
        {600, 799, GDK_WINDOW_EDGE_SOUTH},
        {600, 795, GDK_WINDOW_EDGE_SOUTH},
        {600, 794, std::nullopt},
        {0, 400, GDK_WINDOW_EDGE_WEST},
        {1199, 400, GDK_WINDOW_EDGE_EAST},
        {1195, 400, GDK_WINDOW_EDGE_EAST},
        {1194, 400, std::nullopt},
        {0, 0, GDK_WINDOW_EDGE_NORTH_WEST},
        {15, 2, GDK_WINDOW_EDGE_NORTH_WEST},
        {16, 2, GDK_WINDOW_EDGE_NORTH},
        {2, 15, GDK_WINDOW_EDGE_NORTH_WEST},
        {2, 16, GDK_WINDOW_EDGE_WEST},
        {1199, 0, GDK_WINDOW_EDGE_NORTH_EAST},
        {1184, 1, GDK_WINDOW_EDGE_NORTH_EAST},
        {1183, 1, GDK_WINDOW_EDGE_NORTH},
        {0, 799, GDK_WINDOW_EDGE_SOUTH_WEST},
        {1199, 799, GDK_WINDOW_EDGE_SOUTH_EAST},
        {1198, 790, GDK_WINDOW_EDGE_SOUTH_EAST},
        {-1, 400, std::nullopt},
        {1200, 400, std::nullopt},
        {600, 800, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resize_edge_at(c.x, c.y, w, h), c.edge) << c.x << "," << c.y;
    }
}

TEST(ResizeEdges, EachEdgeHasTheCursorOfItsDirection) {
    const std::pair<GdkWindowEdge, std::string> cursors[] = {
        {GDK_WINDOW_EDGE_NORTH_WEST, "nw-resize"}, {GDK_WINDOW_EDGE_NORTH, "n-resize"},
        {GDK_WINDOW_EDGE_NORTH_EAST, "ne-resize"}, {GDK_WINDOW_EDGE_WEST, "w-resize"},
        {GDK_WINDOW_EDGE_EAST, "e-resize"},        {GDK_WINDOW_EDGE_SOUTH_WEST, "sw-resize"},
        {GDK_WINDOW_EDGE_SOUTH, "s-resize"},       {GDK_WINDOW_EDGE_SOUTH_EAST, "se-resize"},
    };
    for (const auto& [edge, name] : cursors) EXPECT_EQ(resize_cursor_name(edge), name);
}

}  // namespace
}  // namespace kestrune::shell
