#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <expected>
#include <string>

#include "shell_config.h"

namespace tessmora::platform::gtk {

struct MainWindow {
    GtkWidget* window;  // owned by GTK as a toplevel until destroyed
    WebKitWebView* view;
};

// Creates and shows the main window from its WindowSpec; its web view starts loading the start address at once, with
// the page scripts in place for the main frame.
std::expected<MainWindow, std::string> createMainWindow(WebKitWebContext* context, const ShellConfig& config,
                                                        const std::string& startScript, const std::string& dragScript,
                                                        bool controlledByAutomation);

// Puts the start and drag scripts in place for the pages of `pageOrigin`, instead of any earlier ones.
void installPageScripts(WebKitUserContentManager* manager, const std::string& startScript,
                        const std::string& dragScript, const std::string& pageOrigin);

}  // namespace tessmora::platform::gtk
