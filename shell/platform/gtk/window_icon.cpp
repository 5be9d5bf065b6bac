/*
 * Wraps the stored icon bytes in a square pixbuf of 8-bit RGBA whose rows follow each other
 * without padding: a size of 32 gives a row stride of 128 bytes.
 */
#include "platform/gtk/window_icon.h"

namespace tessmora::platform::gtk {

GObjectPtr<GdkPixbuf> windowIcon(const ShellConfig& config) {
    GBytes* pixels = g_bytes_new_static(config.windowIcon.data(), config.windowIcon.size());
    GObjectPtr<GdkPixbuf> icon(gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, config.windowIconSize,
                                                         config.windowIconSize, config.windowIconSize * 4));
    g_bytes_unref(pixels);  // the pixbuf holds its own reference
    return icon;
}

}  // namespace tessmora::platform::gtk
