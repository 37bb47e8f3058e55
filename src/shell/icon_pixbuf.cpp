#include "shell/icon_pixbuf.h"

#include "shell/gobject_ptr.h"

namespace kestrune::shell {

GdkPixbuf* icon_pixbuf(const context::WindowIcon& icon) {
    if (icon.width <= 0 || icon.height <= 0 ||
        icon.rgba.size() != static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4) {
        return nullptr;
    }
    // Static bytes: GDK reads them in place and, being told they are read-only, copies only
    // if something asks to write (the pixels lie in read-only memory).
    const GObjectPtr<GBytes> bytes(g_bytes_new_static(icon.rgba.data(), icon.rgba.size()));
    return gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height, icon.width * 4);
}

}  // namespace kestrune::shell
