#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "icons/window_icon.h"

namespace tessmora {

// Logical (device-independent) pixels.
struct LogicalSize {
    double width;
    double height;
};

struct Rgba {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    std::uint8_t alpha;
};

// How the main window is created. Everything not listed is left at the window system's defaults (placement,
// decorations, theme); native file-drop handling and zoom shortcuts stay off, so dropped files reach the page.
struct WindowSpec {
    std::string_view label;
    std::string_view startPage;  // a path under the app origin
    std::string_view title;
    LogicalSize initialSize;
    LogicalSize minimumSize;
    bool resizable;
    // Filled into window and web view so the window never flashes white before the page paints.
    Rgba background;
};

// The shell's configuration: fixed at build time, read-only for the whole run. There is no settings file,
// no command-line option and no environment variable.
struct ShellConfig {
    std::string_view productName;
    std::string_view version;
    // One line, shown in the About dialog.
    std::string_view description;
    std::string_view identifier;
    // Square, RGBA, 8 bits per channel: the default window icon, and the sizes the package installs that a window
    // icon can hold (smallest first, the default among them), which the main window offers.
    int windowIconSize;
    std::span<const std::uint8_t> windowIcon;
    std::span<const icons::IconRendering> windowIconSet;
    WindowSpec mainWindow;
    std::string_view contentSecurityPolicy;
    std::string_view appScheme;
    std::string_view appHost;
    // On in debug builds only: the released program offers no inspector.
    bool developerTools;
    // Empty but in development builds, which load the page from this origin (the Vite dev server) instead of the
    // embedded asset set.
    std::string_view developmentServer;

    // The scheme and the fixed loopback host, e.g. "tessmora://localhost".
    std::string appOrigin() const;
    // Where the page comes from: the app origin, or the development server. Only pages of this origin get the
    // desktop flag and the IPC bridge, and only their commands are answered.
    std::string pageOrigin() const;
    // The main window's start address: the page origin followed by "/" and the start page.
    std::string startAddress() const;
};

const ShellConfig& shellConfig();

}  // namespace tessmora
