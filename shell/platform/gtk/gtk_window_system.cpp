// The GTK 3 / WebKitGTK back end of the window system.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "network/closed_loopback_port.h"
#include "platform/gtk/app_scheme.h"
#include "platform/gtk/dialog_language.h"
#include "platform/gtk/file_chooser.h"
#include "platform/gtk/file_drop.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/ipc_scheme.h"
#include "platform/gtk/main_window.h"
#include "platform/gtk/navigation_guard.h"
#include "platform/gtk/network_confinement.h"
#include "platform/gtk/save_dialog.h"
#include "platform/gtk/stop_dialog.h"
#include "platform/gtk/web_context.h"
#include "platform/window_system.h"
#include "session/session.h"

namespace tessmora::platform {
namespace {

using gtk::GObjectPtr;

// Any reason not named here, one added to the enum later included, counts as a crash.
session::WebProcessEnd endFor(WebKitWebProcessTerminationReason reason) {
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return session::WebProcessEnd::byTheApi;
    if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) return session::WebProcessEnd::outOfMemory;
    return session::WebProcessEnd::crashed;
}

// Translates GTK's and WebKit's signals into the session's events, and the session's calls into GTK.
class GtkWindowSystem final : public WindowSystem, private session::BackEnd {
  public:
    // The session is built last, from members already in place, and takes pageScripts and
    // reportStop out of appSpec_: both are moved-from afterwards and must not be read there again.
    // The services pointer is copied, so appSpec_ keeps its own.
    GtkWindowSystem(AppSpec appSpec, GObjectPtr<GDBusConnection> sessionBus, GObjectPtr<WebKitWebContext> context,
                    std::shared_ptr<drop::DropRegistry> drops, network::ClosedLoopbackPort closedPort,
                    std::vector<std::string> languages, std::optional<std::string> unusableFolder)
        : appSpec_(std::move(appSpec)),
          sessionBus_(std::move(sessionBus)),
          context_(std::move(context)),
          drops_(std::move(drops)),
          closedPort_(std::move(closedPort)),
          session_(*this, {.pageScripts = std::move(appSpec_.pageScripts),
                           .launchKey = appSpec_.nativeServices->launchKey(),
                           .startNewPage = [services = appSpec_.nativeServices] { return services->startNewPage(); },
                           .drops = drops_,
                           .languages = std::move(languages),
                           .unusableFolder = std::move(unusableFolder),
                           .reportStop = std::move(appSpec_.reportStop)}) {
        // Without a context there is no engine to automate, so the flag alone is not enough.
        if (context_ && appSpec_.allowAutomation) {
            webkit_web_context_set_automation_allowed(context_.get(), TRUE);
            g_signal_connect(context_.get(), "automation-started", G_CALLBACK(onAutomationStarted), this);
        }
    }

    ~GtkWindowSystem() override {
        // Others may hold references to the context, so it can outlive this object; its signals
        // must not reach a destroyed one. Destroying the window next still runs onWindowDestroyed,
        // which needs the session, and members are alive until this body ends.
        if (context_) g_signal_handlers_disconnect_by_data(context_.get(), this);
        if (window_) gtk_widget_destroy(window_);
    }

    std::expected<RunEnd, std::string> run() override {
        // Queued rather than called directly, so the window opens inside the running loop. If
        // opening it leads to endLoop, there is a loop for gtk_main_quit to end; before gtk_main
        // there would be none.
        g_idle_add_full(G_PRIORITY_DEFAULT, onFirstEvent, this, nullptr);
        gtk_main();
        return session_.end();
    }

  private:
    // The gtk:: prefix matters here and in the other forwarding methods: the bare name would find
    // the method itself and recurse.
    std::expected<void, std::string> checkWebContentSandbox() override { return gtk::checkWebContentSandbox(); }

    std::expected<void, std::string> openMainWindow(const std::string& startScript,
                                                    const std::string& dragScript) override {
        auto created =
            gtk::createMainWindow(context_.get(), appSpec_.config, startScript, dragScript, appSpec_.allowAutomation);
        // On failure window_ and view_ stay null, which the other methods read as having no
        // window.
        if (!created) return std::unexpected(created.error());
        window_ = created->window;
        view_ = created->view;
        gtk::keepToPageOrigin(view_, appSpec_.config.pageOrigin());
        gtk::acceptFileDrops(view_, drops_);
        gtk::offerFileChooser(view_, appSpec_.nativeServices->appOrigin());
        g_signal_connect(window_, "destroy", G_CALLBACK(onWindowDestroyed), this);
        g_signal_connect(view_, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
        // A WebDriver session ends by closing the view; the window goes with it.
        if (appSpec_.allowAutomation) g_signal_connect(view_, "close", G_CALLBACK(onViewClose), this);
        return {};
    }

    void loadStudio(const std::string& startScript, const std::string& dragScript) override {
        // The scripts go in before the load, because they are injected as the new document starts;
        // installed later, they would miss it.
        gtk::installPageScripts(webkit_web_view_get_user_content_manager(view_), startScript, dragScript,
                                appSpec_.config.pageOrigin());
        webkit_web_view_load_uri(view_, appSpec_.config.startAddress().c_str());
    }

    void closeSaveDialogs() override { gtk::closeSaveDialogs(); }

    void showStopDialog(const recovery::StopReport& report, std::function<void()> closed) override {
        // A stop can be reported with no window open; the dialog then has no parent.
        gtk::showStopDialog(window_ ? GTK_WINDOW(window_) : nullptr, report, std::move(closed));
    }

    void closeMainWindow() override {
        // The destroy signal runs during this call, so window_ is already null on return and a
        // second call does nothing.
        if (window_) gtk_widget_destroy(window_);  // its destroy handler tells the session
    }

    void endLoop() override { gtk_main_quit(); }

    static gboolean onFirstEvent(gpointer self) {
        static_cast<GtkWindowSystem*>(self)->session_.ensureMainWindow();
        return G_SOURCE_REMOVE;
    }

    static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
        static_cast<GtkWindowSystem*>(data)->session_.webProcessEnded(endFor(reason));
    }

    static void onWindowDestroyed(GtkWidget*, gpointer data) {
        auto* self = static_cast<GtkWindowSystem*>(data);
        // Both pointers are cleared before the session hears of it, so whatever it calls in
        // response, such as showStopDialog or closeMainWindow, finds no window instead of a
        // destroyed one.
        self->window_ = nullptr;
        self->view_ = nullptr;
        self->session_.mainWindowClosed();
    }

    static void onViewClose(WebKitWebView*, gpointer data) { static_cast<GtkWindowSystem*>(data)->closeMainWindow(); }

    static void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
        auto* self = static_cast<GtkWindowSystem*>(data);
        WebKitApplicationInfo* info = webkit_application_info_new();
        webkit_application_info_set_name(info, std::string(self->appSpec_.config.productName).c_str());
        // Reading stops at the first part that does not match, and the rest stay 0: "1.4" gives 1,
        // 4, 0.
        unsigned major = 0, minor = 0, micro = 0;
        std::sscanf(std::string(self->appSpec_.config.version).c_str(), "%u.%u.%u", &major, &minor, &micro);
        webkit_application_info_set_version(info, major, minor, micro);
        webkit_automation_session_set_application_info(session, info);
        // The session holds its own reference to the info, so the one made here is released.
        webkit_application_info_unref(info);
        g_signal_connect(session, "create-web-view", G_CALLBACK(onCreateWebView), self);
    }

    // The automation session drives the main window's view rather than a new one.
    static WebKitWebView* onCreateWebView(WebKitAutomationSession*, gpointer data) {
        auto* self = static_cast<GtkWindowSystem*>(data);
        // view_ is read only after ensureMainWindow, which may be what opens the window and sets
        // it. The first event asks for the same window. Null tells the automation session that
        // there is no view.
        return self->session_.ensureMainWindow() ? self->view_ : nullptr;
    }

    // Declared before session_, whose initializer reads and moves from it; members are built in
    // declaration order, whatever the initializer list says.
    AppSpec appSpec_;
    GObjectPtr<GDBusConnection> sessionBus_;  // the shell's session bus connection, held for the run
    GObjectPtr<WebKitWebContext> context_;    // none when a folder of the program's cannot be used
    std::shared_ptr<drop::DropRegistry> drops_;
    network::ClosedLoopbackPort closedPort_;  // the web view's proxy, held for the whole run
    // Neither pointer owns anything: GTK keeps the toplevel and the view inside it. They are set
    // together in openMainWindow and cleared together in onWindowDestroyed.
    GtkWidget* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    // Declared last, so it is destroyed first, while the members above still exist.
    session::Session session_;
};

}  // namespace

// Builds everything the window system needs, in an order that counts: names and environment before
// GTK starts, then the context, then its schemes. Failing to open a display, reserve a port or
// create the context returns an error, and no window system exists.
std::expected<std::unique_ptr<WindowSystem>, std::string> createWindowSystem(AppSpec appSpec) {
    // The program name is the identifier, so the window's class (and a Wayland app id) matches the installed
    // desktop entry and the desktop shows the entry's name and icon for the window.
    g_set_prgname(std::string(appSpec.config.identifier).c_str());
    g_set_application_name(std::string(appSpec.config.productName).c_str());
    // A failure here is not returned at once. It is carried past GTK's start and given to the
    // session as the unusable folder, in a window system without a context.
    auto folders = gtk::prepareEngineEnvironment(appSpec.engineAccess, appSpec.config.identifier);
    // No arguments reach GTK: the program takes no options.
    if (!gtk_init_check(nullptr, nullptr)) return std::unexpected("no display could be opened");
    GObjectPtr<GDBusConnection> sessionBus = gtk::detachEngineFromTheSession();
    auto closedPort = network::ClosedLoopbackPort::reserve();
    if (!closedPort) return std::unexpected(closedPort.error());
    // The page's list, and the stop dialog's language.
    std::vector<std::string> languages = gtk::systemLanguages();
    // One registry is shared by the drop handling, which opens files in it, and the scheme server,
    // which reads them from it; with two, the page could not fetch what was dropped.
    auto drops = std::make_shared<drop::DropRegistry>(appSpec.config.appOrigin());
    if (!folders) {
        return std::make_unique<GtkWindowSystem>(std::move(appSpec), std::move(sessionBus), nullptr, std::move(drops),
                                                 std::move(*closedPort), std::move(languages), folders.error());
    }
    GObjectPtr<WebKitWebContext> context = gtk::createWebContext(*folders, languages);
    if (!context) return std::unexpected("the web view engine could not be set up");
    // The address is read while the reservation is still here; it then moves into the window
    // system, which keeps the port held.
    gtk::confineToTheShell(context.get(), closedPort->proxyAddress());
    // The server gets copies of drops and of the asset handler, since both are still needed for
    // the object built below.
    gtk::registerAppScheme(context.get(), appSpec.config.appScheme,
                           gtk::servingDroppedFiles(drops, appSpec.serveAppScheme));
    gtk::registerIpcScheme(context.get(), appSpec.nativeServices);
    // appSpec, drops and languages are moved only in this last step; the calls above still read
    // them.
    return std::make_unique<GtkWindowSystem>(std::move(appSpec), std::move(sessionBus), std::move(context),
                                             std::move(drops), std::move(*closedPort), std::move(languages),
                                             std::nullopt);
}

}  // namespace tessmora::platform
