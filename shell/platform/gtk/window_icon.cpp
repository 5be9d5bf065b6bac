/*
 * Turns the config's icon renderings into pixbufs through one helper, for the default icon and for
 * a window's list of sizes.
 */
#include "platform/gtk/window_icon.h"

#include <vector>

namespace tessmora::platform::gtk {

GObjectPtr<GdkPixbuf> iconPixbuf(const icons::IconRendering& rendering) {
    GBytes* pixels = g_bytes_new_static(rendering.pixels.data(), rendering.pixels.size());
    // Four bytes a pixel (RGB and alpha) with no padding between rows: at size 16 a row is 64
    // bytes.
    GObjectPtr<GdkPixbuf> icon(gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, rendering.size,
                                                         rendering.size, rendering.size * 4));
    g_bytes_unref(pixels);  // the pixbuf holds its own reference
    return icon;
}

GObjectPtr<GdkPixbuf> windowIcon(const ShellConfig& config) {
    return iconPixbuf({config.windowIconSize, config.windowIcon});
}

void setWindowIcons(GtkWindow* window, const ShellConfig& config) {
    std::vector<GObjectPtr<GdkPixbuf>> icons;
    GList* list = nullptr;
    for (const icons::IconRendering& rendering : config.windowIconSet) {
        icons.push_back(iconPixbuf(rendering));
        // The list only borrows the pointer; the vector keeps the pixbuf alive until GTK has its
        // own reference.
        list = g_list_append(list, icons.back().get());
    }
    gtk_window_set_icon_list(window, list);  // takes its own references
    g_list_free(list);
}

}  // namespace tessmora::platform::gtk
