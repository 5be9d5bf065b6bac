/*
 * Adds an About item to the web view's context menu and shows the dialog when it is chosen. The
 * view holds one action for its lifetime; each time a menu opens, the handler trims it and appends
 * an item bound to that action, whose activation reads the product's details from the
 * configuration.
 */
#include "platform/gtk/about_dialog.h"

#include <algorithm>
#include <string>

#include "platform/gtk/context_menu.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/window_icon.h"

namespace tessmora::platform::gtk {
namespace {

constexpr const char* actionKey = "tessmora-about-action";

// What an activation needs; freed together with the action that carries it.
struct AboutTarget {
    WebKitWebView* view;  // owns the action, so it outlives every activation
    const ShellConfig* config;
};

void showAbout(GSimpleAction*, GVariant*, gpointer data) {
    const auto* target = static_cast<const AboutTarget*>(data);
    const ShellConfig& config = *target->config;
    // GTK takes C strings, so these copies supply the terminating null and must live until the
    // dialog call returns.
    const std::string name(config.productName);
    const std::string version(config.version);
    const std::string description(config.description);
    const std::string identifier(config.identifier);
    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(target->view));
    // The installed package puts the icon into the theme; a build run from its folder shows the window's own
    // rendering at the size an About dialog shows a logo.
    if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), identifier.c_str())) {
        gtk_show_about_dialog(GTK_WINDOW(window), "program-name", name.c_str(), "version", version.c_str(), "comments",
                              description.c_str(), "logo-icon-name", identifier.c_str(), nullptr);
    } else {
        constexpr int logoSize = 128;
        // Matches on the `size` field; if the set has no rendering of 128 pixels, the default
        // window icon stands in.
        const auto logoRendering = std::ranges::find(config.windowIconSet, logoSize, &icons::IconRendering::size);
        const GObjectPtr<GdkPixbuf> logo =
            logoRendering != config.windowIconSet.end() ? iconPixbuf(*logoRendering) : windowIcon(config);
        gtk_show_about_dialog(GTK_WINDOW(window), "program-name", name.c_str(), "version", version.c_str(), "comments",
                              description.c_str(), "logo", logo.get(), nullptr);
    }
}

gboolean buildContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit, gpointer data) {
    auto* action = static_cast<GSimpleAction*>(data);
    // The same target the activate handler gets, read back from the action so that this handler
    // needs only one data pointer.
    const auto* target = static_cast<const AboutTarget*>(g_object_get_data(G_OBJECT(action), "target"));
    const std::string label = "About " + std::string(target->config->productName);
    // Trim before counting: the separator is wanted only if editing items remain above it, and an
    // otherwise empty menu then holds the About item alone.
    keepEditingItems(menu, hit);
    if (webkit_context_menu_get_n_items(menu) > 0) {
        webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
    }
    webkit_context_menu_append(menu,
                               webkit_context_menu_item_new_from_gaction(G_ACTION(action), label.c_str(), nullptr));
    return FALSE;  // show the menu
}

}  // namespace

// Call once per view: storing a second action under the same key drops the view's reference to the
// first, which the earlier menu handler still points to.
void offerAboutDialog(WebKitWebView* view, const ShellConfig& config) {
    GSimpleAction* action = g_simple_action_new("about", nullptr);
    auto* target = new AboutTarget{view, &config};
    // The action frees the target when its last reference goes, so the pointer given to the
    // activate handler stays valid as long as the action can fire.
    g_object_set_data_full(G_OBJECT(action), "target", target,
                           [](gpointer data) { delete static_cast<AboutTarget*>(data); });
    g_signal_connect(action, "activate", G_CALLBACK(showAbout), target);
    g_object_set_data_full(G_OBJECT(view), actionKey, action, g_object_unref);  // the view owns the action
    g_signal_connect(view, "context-menu", G_CALLBACK(buildContextMenu), action);
}

}  // namespace tessmora::platform::gtk
