#pragma once
// The window icon as GDK sees it: a picture over the icon's own bytes, never a copy.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "context/window_icon.h"

namespace kestrune::shell {

// A new reference to a read-only picture over `icon.rgba` (which must outlive it: the
// default icon's bytes are a constant of the executable). Null when the icon is empty or its
// size does not match its bytes.
[[nodiscard]] GdkPixbuf* icon_pixbuf(const context::WindowIcon& icon);

}  // namespace kestrune::shell
