// The GTK 3 / WebKitGTK back end of the window system.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine_environment.h"
#include "network/closed_loopback_port.h"
#include "platform/gtk/app_scheme.h"
#include "platform/gtk/file_drop.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/ipc_scheme.h"
#include "platform/gtk/main_window.h"
#include "platform/gtk/navigation_policy.h"
#include "platform/gtk/network_confinement.h"
#include "platform/window_system.h"
#include "preferred_languages.h"

namespace tessmora::platform {
namespace {

using gtk::GCharPtr;
using gtk::GObjectPtr;

// The web view keeps its storage (the remembered interface language lives there) in the user's data folder for
// the program, so it outlasts the run.
GObjectPtr<WebKitWebContext> createWebContext(const ShellConfig& config) {
    const std::string folder(config.identifier);
    const GCharPtr dataFolder(g_build_filename(g_get_user_data_dir(), folder.c_str(), nullptr));
    const GCharPtr cacheFolder(g_build_filename(g_get_user_cache_dir(), folder.c_str(), nullptr));
    const GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
        "base-data-directory", dataFolder.get(), "base-cache-directory", cacheFolder.get(), nullptr));
    GObjectPtr<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(data.get()));
    // The program shows one document of its own, a document viewer to the engine. A browser's cache model keeps
    // images that no element shows any more, a photo decoded for its conversion among them, for pages to come.
    if (context) webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    return context;
}

// The engine reads variables of its own from the environment it starts in (and passes to its processes): some open
// an inspector to any local process, turn the sandbox off or load other code. Those go before the engine starts.
// JavaScriptCore's concurrent JIT now and then breaks the first WebP encode of a freshly instantiated encoder module
// on this engine (WebKitGTK 2.50): 9 of 540 such encodes trapped, returned nothing or gave other bytes, and none of
// 600 did with compilation on the thread that runs the code; the web processes read it from the same environment.
void prepareEngineEnvironment(EngineAccess access) {
    const std::unique_ptr<gchar*, decltype(&g_strfreev)> names(g_listenv(), g_strfreev);
    const std::vector<std::string> present(names.get(), names.get() + g_strv_length(names.get()));
    for (const std::string& name : engineVariablesToRemove(present, access)) g_unsetenv(name.c_str());
    g_setenv("JSC_useConcurrentJIT", "false", access != EngineAccess::developer);
    // glibc serves a freed buffer's size from its main heap next time, up to 32 MiB, and that heap seldom shrinks:
    // with a canvas, read-backs and encodes for one photo after another the web process kept 40 to 60 MiB more
    // after each batch. Buffers of 1 MiB and more are mapped on their own instead, and unmapped when freed.
    g_setenv("GLIBC_TUNABLES", "glibc.malloc.mmap_threshold=1048576", FALSE);
}

// The page reads its language list from the web view, which should reflect the system locale.
void setPreferredLanguages(WebKitWebContext* context) {
    std::vector<std::string_view> localeNames;
    for (const gchar* const* name = g_get_language_names(); *name; ++name) localeNames.emplace_back(*name);
    const std::vector<std::string> tags = preferredLanguages(localeNames);
    std::vector<const gchar*> list;
    for (const std::string& tag : tags) list.push_back(tag.c_str());
    list.push_back(nullptr);
    webkit_web_context_set_preferred_languages(context, list.data());
}

class GtkWindowSystem final : public WindowSystem {
  public:
    GtkWindowSystem(AppSpec appSpec, GObjectPtr<WebKitWebContext> context, std::shared_ptr<drop::DropRegistry> drops,
                    network::ClosedLoopbackPort closedPort)
        : appSpec_(std::move(appSpec)),
          context_(std::move(context)),
          drops_(std::move(drops)),
          closedPort_(std::move(closedPort)) {
        if (appSpec_.allowAutomation) {
            webkit_web_context_set_automation_allowed(context_.get(), TRUE);
            g_signal_connect(context_.get(), "automation-started", G_CALLBACK(onAutomationStarted), this);
        }
    }

    ~GtkWindowSystem() override {
        g_signal_handlers_disconnect_by_data(context_.get(), this);
        if (window_) gtk_widget_destroy(window_);
    }

    std::expected<void, std::string> run() override {
        g_idle_add_full(G_PRIORITY_DEFAULT, onFirstEvent, this, nullptr);
        gtk_main();
        if (setupError_) return std::unexpected(*setupError_);
        return {};
    }

  private:
    static gboolean onFirstEvent(gpointer self) {
        static_cast<GtkWindowSystem*>(self)->ensureMainWindow();
        return G_SOURCE_REMOVE;
    }

    WebKitWebView* ensureMainWindow() {
        if (view_ || setupError_) return view_;
        auto created =
            gtk::createMainWindow(context_.get(), appSpec_.config, appSpec_.pageScripts, appSpec_.allowAutomation);
        if (!created) {
            setupError_ = created.error();
            gtk_main_quit();
            return nullptr;
        }
        window_ = created->window;
        view_ = created->view;
        gtk::keepToPageOrigin(view_, appSpec_.config.pageOrigin());
        gtk::acceptFileDrops(view_, drops_);
        g_signal_connect(window_, "destroy", G_CALLBACK(onWindowDestroyed), this);
        // A WebDriver session ends by closing the view; the window goes with it.
        if (appSpec_.allowAutomation) g_signal_connect(view_, "close", G_CALLBACK(onViewClose), this);
        return view_;
    }

    static void onWindowDestroyed(GtkWidget*, gpointer data) {
        auto* self = static_cast<GtkWindowSystem*>(data);
        self->window_ = nullptr;
        self->view_ = nullptr;
        gtk_main_quit();  // the only window is gone: nothing keeps the program running
    }

    static void onViewClose(WebKitWebView*, gpointer data) {
        auto* self = static_cast<GtkWindowSystem*>(data);
        if (self->window_) gtk_widget_destroy(self->window_);
    }

    static void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
        auto* self = static_cast<GtkWindowSystem*>(data);
        WebKitApplicationInfo* info = webkit_application_info_new();
        webkit_application_info_set_name(info, std::string(self->appSpec_.config.productName).c_str());
        unsigned major = 0, minor = 0, micro = 0;
        std::sscanf(std::string(self->appSpec_.config.version).c_str(), "%u.%u.%u", &major, &minor, &micro);
        webkit_application_info_set_version(info, major, minor, micro);
        webkit_automation_session_set_application_info(session, info);
        webkit_application_info_unref(info);
        g_signal_connect(session, "create-web-view", G_CALLBACK(onCreateWebView), self);
    }

    // The session drives the main window's view rather than a new one.
    static WebKitWebView* onCreateWebView(WebKitAutomationSession*, gpointer data) {
        return static_cast<GtkWindowSystem*>(data)->ensureMainWindow();
    }

    AppSpec appSpec_;
    GObjectPtr<WebKitWebContext> context_;
    std::shared_ptr<drop::DropRegistry> drops_;
    network::ClosedLoopbackPort closedPort_;  // the web view's proxy, held for the whole run
    GtkWidget* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    std::optional<std::string> setupError_;
};

}  // namespace

std::expected<std::unique_ptr<WindowSystem>, std::string> createWindowSystem(AppSpec appSpec) {
    // The program name is the identifier, so the window's class (and a Wayland app id) matches the installed
    // desktop entry and the desktop shows the entry's name and icon for the window.
    g_set_prgname(std::string(appSpec.config.identifier).c_str());
    g_set_application_name(std::string(appSpec.config.productName).c_str());
    // No arguments reach GTK: the program takes no options.
    if (!gtk_init_check(nullptr, nullptr)) return std::unexpected("no display could be opened");
    prepareEngineEnvironment(appSpec.engineAccess);
    auto closedPort = network::ClosedLoopbackPort::reserve();
    if (!closedPort) return std::unexpected(closedPort.error());
    GObjectPtr<WebKitWebContext> context = createWebContext(appSpec.config);
    if (!context) return std::unexpected("the web view engine could not be set up");
    gtk::confineToTheShell(context.get(), closedPort->proxyAddress());
    auto drops = std::make_shared<drop::DropRegistry>(appSpec.config.appOrigin());
    gtk::registerAppScheme(context.get(), appSpec.config.appScheme,
                           gtk::servingDroppedFiles(drops, appSpec.serveAppScheme));
    gtk::registerIpcScheme(context.get(), appSpec.nativeServices);
    setPreferredLanguages(context.get());
    return std::make_unique<GtkWindowSystem>(std::move(appSpec), std::move(context), std::move(drops),
                                             std::move(*closedPort));
}

}  // namespace tessmora::platform
