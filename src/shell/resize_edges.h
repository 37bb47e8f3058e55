#pragma once
// The resize edges of the frameless window: a thin band inside each side where a press
// resizes the window, with longer stretches at the corners that resize both sides at once.

#include <gdk/gdk.h>

#include <optional>

namespace kestrune::shell {

// The band's width and the length of each corner's stretch along its sides, in pixels.
inline constexpr int kResizeBorder = 5;
inline constexpr int kResizeCorner = 16;

// The edge that a point (window coordinates) of a window `width` by `height` resizes, or none.
[[nodiscard]] std::optional<GdkWindowEdge> resize_edge_at(double x, double y, int width, int height);

// The cursor's name (for gdk_cursor_new_from_name) over an edge.
[[nodiscard]] const char* resize_cursor_name(GdkWindowEdge edge);

}  // namespace kestrune::shell
