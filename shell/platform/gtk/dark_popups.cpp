#include "platform/gtk/dark_popups.h"

namespace tessmora::platform::gtk {
namespace {

// Whether `window` is a popup of `view`: attached to it, or to a widget of such a popup (a submenu).
bool isPopupOf(GtkWidget* window, WebKitWebView* view) {
    for (int depth = 0; depth < 8 && GTK_IS_WINDOW(window); ++depth) {
        if (gtk_window_get_window_type(GTK_WINDOW(window)) != GTK_WINDOW_POPUP) return false;
        GtkWidget* attachedTo = gtk_window_get_attached_to(GTK_WINDOW(window));
        if (!attachedTo) return false;
        if (attachedTo == GTK_WIDGET(view)) return true;
        window = gtk_widget_get_toplevel(attachedTo);
    }
    return false;
}

// A style provider reaches only the widget it is added to, so every widget of the popup gets it, just above the
// theme, which GTK places at the settings' priority; the user's own style sheet still wins.
void addToEveryWidget(GtkWidget* widget, gpointer provider) {
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    gtk_style_context_remove_provider(style, GTK_STYLE_PROVIDER(provider));
    gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(provider), GTK_STYLE_PROVIDER_PRIORITY_SETTINGS + 1);
    if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), addToEveryWidget, provider);
}

// The dark variant of the theme in use (the theme itself where it has none), owned by GTK.
GtkCssProvider* darkTheme() {
    gchar* name = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-theme-name", &name, nullptr);
    GtkCssProvider* theme = gtk_css_provider_get_named(name ? name : "Adwaita", "dark");
    g_free(name);
    return theme;
}

gboolean onMap(GSignalInvocationHint*, guint, const GValue* values, gpointer data) {
    auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(static_cast<GWeakRef*>(data)));
    if (!view) return TRUE;
    GtkWidget* widget = GTK_WIDGET(g_value_get_object(&values[0]));
    if (isPopupOf(widget, view)) addToEveryWidget(widget, darkTheme());
    g_object_unref(view);
    return TRUE;
}

}  // namespace

void drawPopupsDark(WebKitWebView* view) {
    auto* viewRef = g_new0(GWeakRef, 1);
    g_weak_ref_init(viewRef, view);
    // The engine makes its popups as they open; each is caught as it is mapped, before its first frame.
    const gulong hook =
        g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, onMap, viewRef, [](gpointer data) {
            g_weak_ref_clear(static_cast<GWeakRef*>(data));
            g_free(data);
        });
    g_signal_connect(view, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer hook) {
                         g_signal_remove_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET),
                                                       static_cast<gulong>(GPOINTER_TO_SIZE(hook)));
                     }),
                     GSIZE_TO_POINTER(hook));
}

}  // namespace tessmora::platform::gtk
