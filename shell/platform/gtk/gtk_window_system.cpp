// The GTK 3 / WebKitGTK back end of the window system.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bridge_contract.h"
#include "network/closed_loopback_port.h"
#include "platform/gtk/app_scheme.h"
#include "platform/gtk/dialog_language.h"
#include "platform/gtk/file_chooser.h"
#include "platform/gtk/file_drop.h"
#include "platform/gtk/gobject_ptr.h"
#include "platform/gtk/ipc_scheme.h"
#include "platform/gtk/main_window.h"
#include "platform/gtk/navigation_policy.h"
#include "platform/gtk/network_confinement.h"
#include "platform/gtk/save_dialog.h"
#include "platform/gtk/stop_dialog.h"
#include "platform/gtk/web_context.h"
#include "platform/window_system.h"
#include "recovery/restart_budget.h"
#include "recovery/stop_report.h"

namespace tessmora::platform {
namespace {

using gtk::GObjectPtr;

class GtkWindowSystem final : public WindowSystem {
  public:
    GtkWindowSystem(AppSpec appSpec, GObjectPtr<GDBusConnection> session, GObjectPtr<WebKitWebContext> context,
                    std::shared_ptr<drop::DropRegistry> drops, network::ClosedLoopbackPort closedPort,
                    std::vector<std::string> languages, std::optional<std::string> unusableFolder)
        : appSpec_(std::move(appSpec)),
          session_(std::move(session)),
          context_(std::move(context)),
          drops_(std::move(drops)),
          closedPort_(std::move(closedPort)),
          languages_(std::move(languages)),
          unusableFolder_(std::move(unusableFolder)) {
        if (context_ && appSpec_.allowAutomation) {
            webkit_web_context_set_automation_allowed(context_.get(), TRUE);
            g_signal_connect(context_.get(), "automation-started", G_CALLBACK(onAutomationStarted), this);
        }
    }

    ~GtkWindowSystem() override {
        if (context_) g_signal_handlers_disconnect_by_data(context_.get(), this);
        if (window_) gtk_widget_destroy(window_);
    }

    std::expected<RunEnd, std::string> run() override {
        g_idle_add_full(G_PRIORITY_DEFAULT, onFirstEvent, this, nullptr);
        gtk_main();
        if (setupError_) return std::unexpected(*setupError_);
        return stopped_ ? RunEnd::webContentStopped : RunEnd::closed;
    }

  private:
    static gboolean onFirstEvent(gpointer self) {
        static_cast<GtkWindowSystem*>(self)->ensureMainWindow();
        return G_SOURCE_REMOVE;
    }

    WebKitWebView* ensureMainWindow() {
        if (view_ || setupError_ || stopped_) return view_;
        // No engine was set up: its files would have gone where others could plant what it opens.
        if (unusableFolder_) {
            stop(recovery::StopCause::folder, *unusableFolder_);
            return nullptr;
        }
        // The web view ends the whole program when its sandbox fails to start, and web content never runs outside
        // one: so the sandbox is tried first, and the user told what to do when it cannot start.
        if (auto sandbox = gtk::checkWebContentSandbox(); !sandbox) {
            stop(recovery::StopCause::noSandbox, sandbox.error());
            return nullptr;
        }
        const std::string key = appSpec_.nativeServices->launchKey();
        auto created = gtk::createMainWindow(context_.get(), appSpec_.config, appSpec_.pageScripts.start(key, {}),
                                             appSpec_.pageScripts.dragEvents, appSpec_.allowAutomation);
        if (!created) {
            setupError_ = created.error();
            gtk_main_quit();
            return nullptr;
        }
        window_ = created->window;
        view_ = created->view;
        gtk::keepToPageOrigin(view_, appSpec_.config.pageOrigin());
        gtk::acceptFileDrops(view_, drops_);
        gtk::offerFileChooser(view_, appSpec_.nativeServices->appOrigin());
        g_signal_connect(window_, "destroy", G_CALLBACK(onWindowDestroyed), this);
        g_signal_connect(view_, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), this);
        // A WebDriver session ends by closing the view; the window goes with it.
        if (appSpec_.allowAutomation) g_signal_connect(view_, "close", G_CALLBACK(onViewClose), this);
        return view_;
    }

    static void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
        auto* self = static_cast<GtkWindowSystem*>(data);
        if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;  // the view is closing
        const bool memory = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT;
        self->forgetThePage();
        if (!self->restarts_.allowsRestartAfterEndAt(recovery::RestartBudget::Clock::now())) {
            self->stop(memory ? recovery::StopCause::memory : recovery::StopCause::crashed,
                       memory ? "the web content ran out of memory three times within a minute"
                              : "the web content stopped three times within a minute");
            return;
        }
        self->loadTheStudioAgain(memory ? contract::restartAfterMemory : contract::restartAfterCrash);
    }

    // Whatever the page that ended had under way is refused: its dialog closes as cancelled, its dropped files
    // become unreadable, its streamed files close, and its key is worth nothing from now on.
    void forgetThePage() {
        drops_->close();
        gtk::closeSaveDialogs();
        if (auto key = appSpec_.nativeServices->startNewPage(); !key) {
            stop(recovery::StopCause::crashed, key.error());
        }
    }

    void loadTheStudioAgain(std::string_view reason) {
        if (stopped_ || !view_) return;
        const std::string key = appSpec_.nativeServices->launchKey();
        gtk::installPageScripts(webkit_web_view_get_user_content_manager(view_),
                                appSpec_.pageScripts.start(key, reason), appSpec_.pageScripts.dragEvents,
                                appSpec_.config.pageOrigin());
        webkit_web_view_load_uri(view_, appSpec_.config.startAddress().c_str());
    }

    // The studio cannot be kept running: the user is told why, and the program ends when the dialog is closed.
    void stop(recovery::StopCause cause, std::string_view reason) {
        if (stopped_) return;
        stopped_ = true;
        appSpec_.reportStop(reason);
        gtk::showStopDialog(window_ ? GTK_WINDOW(window_) : nullptr, recovery::stopReport(cause, reason, languages_),
                            [this] {
                                if (window_) {
                                    gtk_widget_destroy(window_);  // its destroy handler ends the loop
                                } else {
                                    gtk_main_quit();
                                }
                            });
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
    GObjectPtr<GDBusConnection> session_;  // the shell's session bus connection, held for the run
    GObjectPtr<WebKitWebContext> context_;  // none when a folder of the program's cannot be used
    std::shared_ptr<drop::DropRegistry> drops_;
    network::ClosedLoopbackPort closedPort_;  // the web view's proxy, held for the whole run
    std::vector<std::string> languages_;
    std::optional<std::string> unusableFolder_;
    recovery::RestartBudget restarts_;
    GtkWidget* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    std::optional<std::string> setupError_;
    bool stopped_ = false;
};

}  // namespace

std::expected<std::unique_ptr<WindowSystem>, std::string> createWindowSystem(AppSpec appSpec) {
    // The program name is the identifier, so the window's class (and a Wayland app id) matches the installed
    // desktop entry and the desktop shows the entry's name and icon for the window.
    g_set_prgname(std::string(appSpec.config.identifier).c_str());
    g_set_application_name(std::string(appSpec.config.productName).c_str());
    auto folders = gtk::prepareEngineEnvironment(appSpec.engineAccess, appSpec.config.identifier);
    // No arguments reach GTK: the program takes no options.
    if (!gtk_init_check(nullptr, nullptr)) return std::unexpected("no display could be opened");
    GObjectPtr<GDBusConnection> session = gtk::detachEngineFromTheSession();
    auto closedPort = network::ClosedLoopbackPort::reserve();
    if (!closedPort) return std::unexpected(closedPort.error());
    // The page's list, and the stop dialog's language.
    std::vector<std::string> languages = gtk::systemLanguages();
    auto drops = std::make_shared<drop::DropRegistry>(appSpec.config.appOrigin());
    if (!folders) {
        return std::make_unique<GtkWindowSystem>(std::move(appSpec), std::move(session), nullptr, std::move(drops),
                                                 std::move(*closedPort), std::move(languages), folders.error());
    }
    GObjectPtr<WebKitWebContext> context = gtk::createWebContext(*folders, languages);
    if (!context) return std::unexpected("the web view engine could not be set up");
    gtk::confineToTheShell(context.get(), closedPort->proxyAddress());
    gtk::registerAppScheme(context.get(), appSpec.config.appScheme,
                           gtk::servingDroppedFiles(drops, appSpec.serveAppScheme));
    gtk::registerIpcScheme(context.get(), appSpec.nativeServices);
    return std::make_unique<GtkWindowSystem>(std::move(appSpec), std::move(session), std::move(context),
                                             std::move(drops), std::move(*closedPort), std::move(languages),
                                             std::nullopt);
}

}  // namespace tessmora::platform
