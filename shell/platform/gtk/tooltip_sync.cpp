#include "platform/gtk/tooltip_sync.h"

namespace tessmora::platform::gtk {
namespace {

// Often enough that a stale tooltip is gone before the eye settles on the dialog, seldom enough to cost nothing.
constexpr guint recheckMilliseconds = 250;

constexpr const char* timerKey = "tessmora-tooltip-recheck";

// Hands the engine the pointer's place in the view as a motion there.
void reportPointer(GtkWidget* view) {
    GdkWindow* window = gtk_widget_get_window(view);
    GdkSeat* seat = window ? gdk_display_get_default_seat(gdk_window_get_display(window)) : nullptr;
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return;
    gdouble x = 0, y = 0;
    GdkModifierType state{};
    gdk_window_get_device_position_double(window, pointer, &x, &y, &state);
    if (x < 0 || y < 0 || x >= gtk_widget_get_allocated_width(view) || y >= gtk_widget_get_allocated_height(view)) {
        return;
    }
    GdkEvent* motion = gdk_event_new(GDK_MOTION_NOTIFY);
    motion->motion.window = GDK_WINDOW(g_object_ref(window));
    motion->motion.send_event = TRUE;
    motion->motion.time = GDK_CURRENT_TIME;
    motion->motion.x = x;
    motion->motion.y = y;
    gint rootX = 0, rootY = 0;
    gdk_window_get_root_coords(window, static_cast<gint>(x), static_cast<gint>(y), &rootX, &rootY);
    motion->motion.x_root = rootX;
    motion->motion.y_root = rootY;
    motion->motion.state = state;
    gdk_event_set_device(motion, pointer);
    gtk_widget_event(view, motion);
    gdk_event_free(motion);
}

gboolean recheck(gpointer view) {
    if (!gtk_widget_get_has_tooltip(GTK_WIDGET(view))) {
        g_object_steal_data(G_OBJECT(view), timerKey);  // the source ends by returning, not by its removal
        return G_SOURCE_REMOVE;
    }
    reportPointer(GTK_WIDGET(view));
    return G_SOURCE_CONTINUE;
}

// The engine turns has-tooltip on while it has a tooltip for what is under the pointer.
void onHasTooltip(GObject* view, GParamSpec*, gpointer) {
    if (!gtk_widget_get_has_tooltip(GTK_WIDGET(view)) || g_object_get_data(view, timerKey)) return;
    const guint timer = g_timeout_add(recheckMilliseconds, recheck, view);
    // A view destroyed meanwhile takes the timer with it.
    g_object_set_data_full(view, timerKey, GUINT_TO_POINTER(timer),
                           [](gpointer id) { g_source_remove(GPOINTER_TO_UINT(id)); });
}

}  // namespace

void keepTooltipsToThePointer(WebKitWebView* view) {
    g_signal_connect(view, "notify::has-tooltip", G_CALLBACK(onHasTooltip), nullptr);
}

}  // namespace tessmora::platform::gtk
