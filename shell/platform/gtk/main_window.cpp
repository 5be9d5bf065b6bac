/*
 * Builds the shell's main window, a GTK toplevel that takes its size, colour and shortcuts first
 * and then one WebKit view. createMainWindow works in a fixed order: the page scripts and settings
 * come before the view, which is constructed with them, and the view's label and helpers come
 * before the load, so the first page finds them in place. installPageScripts can also run again on
 * the same manager to swap the scripts. When a widget cannot be made, the caller gets an error
 * text instead of a window.
 */
#include "platform/gtk/main_window.h"

#include <string>

#include "page_traffic/navigation_rule.h"
#include "platform/gtk/about_dialog.h"
#include "platform/gtk/dark_popups.h"
#include "platform/gtk/file_drop.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/ipc_scheme.h"
#include "platform/gtk/tooltip_sync.h"
#include "platform/gtk/window_icon.h"

namespace tessmora::platform::gtk {
namespace {

GdkRGBA toGdk(Rgba colour) {
    return {colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0, colour.alpha / 255.0};
}

// CSS takes red, green and blue as 0 to 255 but alpha as 0 to 1, so only alpha is divided.
void paintWindowBackground(GtkWidget* window, Rgba colour) {
    const GObjectPtr<GtkCssProvider> provider(gtk_css_provider_new());
    const std::string css = "window { background-color: rgba(" + std::to_string(colour.red) + ", " +
                            std::to_string(colour.green) + ", " + std::to_string(colour.blue) + ", " +
                            std::to_string(colour.alpha / 255.0) + "); }";
    gtk_css_provider_load_from_data(provider.get(), css.c_str(), -1, nullptr);
    // The provider goes on this window's own style context, not on the screen, so other windows
    // and dialogs keep their theme. The context holds its own reference after `provider` lets go.
    gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(provider.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

// Closes by way of the delete-event, as the title bar's button does, so a handler of that event
// can still keep the window open. TRUE marks the key as handled.
gboolean closeWindow(GtkAccelGroup*, GObject* window, guint, GdkModifierType, gpointer) {
    gtk_window_close(GTK_WINDOW(window));
    return TRUE;
}

// Destroys the window outright, without the delete-event that closeWindow goes through.
gboolean quit(GtkAccelGroup*, GObject* window, guint, GdkModifierType, gpointer) {
    gtk_widget_destroy(GTK_WIDGET(window));  // the last window gone ends the event loop
    return TRUE;
}

// There is no application menu bar on this platform, so its two keyboard shortcuts live on the window.
void addShortcuts(GtkWidget* window) {
    GtkAccelGroup* shortcuts = gtk_accel_group_new();
    // GTK hands the window to the callback as the object the shortcut fired on, so the closure
    // needs no data of its own.
    gtk_accel_group_connect(shortcuts, GDK_KEY_q, GDK_CONTROL_MASK, GtkAccelFlags{},
                            g_cclosure_new(G_CALLBACK(quit), nullptr, nullptr));
    gtk_accel_group_connect(shortcuts, GDK_KEY_w, GDK_CONTROL_MASK, GtkAccelFlags{},
                            g_cclosure_new(G_CALLBACK(closeWindow), nullptr, nullptr));
    gtk_window_add_accel_group(GTK_WINDOW(window), shortcuts);
    g_object_unref(shortcuts);  // the window keeps it
}

}  // namespace

// The start script carries the page's IPC key, so only pages of the page origin get it: a page from anywhere else
// has neither the bridge nor the desktop flag.
void installPageScripts(WebKitUserContentManager* manager, const std::string& startScript,
                        const std::string& dragScript, const std::string& pageOrigin) {
    // Clearing first makes a second call replace the scripts; otherwise both the old and the new
    // start script would run in each page. It also removes the drag script, which is why that one
    // is added again below.
    webkit_user_content_manager_remove_all_scripts(manager);
    const std::string appPages = page_traffic::pagePattern(pageOrigin);
    // WebKit reads the list up to the null entry, so the terminator must stay last.
    const char* allowList[] = {appPages.c_str(), nullptr};
    // Top frame only: a frame inside the page does not get the start script, even when its address
    // matches the pattern. Running at document start puts it ahead of the page's own scripts.
    WebKitUserScript* script = webkit_user_script_new(startScript.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowList, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
    addPageDragScript(manager, dragScript, appPages);
}

std::expected<MainWindow, std::string> createMainWindow(WebKitWebContext* context, const ShellConfig& config,
                                                        const std::string& startScript, const std::string& dragScript,
                                                        bool controlledByAutomation) {
    const WindowSpec& windowSpec = config.mainWindow;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (!window) return std::unexpected("the main window could not be created");
    gtk_window_set_title(GTK_WINDOW(window), std::string(windowSpec.title).c_str());
    setWindowIcons(GTK_WINDOW(window), config);
    gtk_window_set_default_size(GTK_WINDOW(window), static_cast<gint>(windowSpec.initialSize.width),
                                static_cast<gint>(windowSpec.initialSize.height));
    // GDK_HINT_MIN_SIZE is the one flag passed, so GTK reads just the two minimum fields and
    // ignores the zeroed rest.
    GdkGeometry limits{};
    limits.min_width = static_cast<gint>(windowSpec.minimumSize.width);
    limits.min_height = static_cast<gint>(windowSpec.minimumSize.height);
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &limits, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(GTK_WINDOW(window), windowSpec.resizable);
    paintWindowBackground(window, windowSpec.background);
    addShortcuts(window);

    // The view takes its own reference to the manager, and to the settings below, so both outlive
    // these local pointers.
    const GObjectPtr<WebKitUserContentManager> scripts(webkit_user_content_manager_new());
    installPageScripts(scripts.get(), startScript, dragScript, config.pageOrigin());
    const GObjectPtr<WebKitSettings> settings(webkit_settings_new());
    webkit_settings_set_enable_developer_extras(settings.get(), config.developerTools);
    // WebKitGTK binds no zoom keys itself and nothing here adds any, which keeps zoom shortcuts off. Files dropped
    // on the view reach the page as drag events; the window has no drop handler of its own.
    auto* view =
        static_cast<WebKitWebView*>(g_object_new(WEBKIT_TYPE_WEB_VIEW,                   //
                                                 "web-context", context,                 //
                                                 "user-content-manager", scripts.get(),  //
                                                 "settings", settings.get(),             //
                                                 "is-controlled-by-automation", controlledByAutomation, nullptr));
    if (!view) {
        // GTK itself holds a toplevel, so returning without destroying it would leave an empty
        // window behind.
        gtk_widget_destroy(window);
        return std::unexpected("the web view could not be created");
    }
    // The label must be set before the load, since commands from a view without one are refused.
    setWindowLabel(view, windowSpec.label);
    offerAboutDialog(view, config);
    drawPopupsDark(view);
    keepTooltipsToThePointer(view);
    // The view paints over the window, so it gets the same colour; otherwise its default
    // background could show until the page draws.
    const GdkRGBA background = toGdk(windowSpec.background);
    webkit_web_view_set_background_color(view, &background);
    // The container takes over the view's floating reference, so from here the view lives and dies
    // with the window.
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    webkit_web_view_load_uri(view, config.startAddress().c_str());
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(GTK_WIDGET(view));
    // Both pointers are plain ones without a reference; they must not be used once the window is
    // destroyed.
    return MainWindow{window, view};
}

}  // namespace tessmora::platform::gtk
