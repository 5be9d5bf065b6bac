#include "platform/gtk/file_drop.h"

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "bridge_contract.h"
#include "drop/drag_steps.h"
#include "platform/gtk/gobject_ptr.h"

namespace tessmora::platform::gtk {
namespace {

GdkAtom uriList() { return gdk_atom_intern_static_string("text/uri-list"); }

// A drag from the page itself has a source widget in this process.
bool isFromElsewhere(GdkDragContext* context) { return gtk_drag_get_source_widget(context) == nullptr; }

// What a file manager offers.
bool offersFiles(GdkDragContext* context) {
    for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next) {
        if (GDK_POINTER_TO_ATOM(target->data) == uriList()) return true;
    }
    return false;
}

// Links and text dragged from another application are refused here, before WebKit sees them: WebKit would navigate
// the window to a dropped link (a file: address included).
bool isRefusedDrag(GdkDragContext* context) { return isFromElsewhere(context) && !offersFiles(context); }

// Every entry of the drop, opened now, folders one level deep; one that names no local file (another scheme) is
// described by its name.
std::vector<drop::OpenedEntry> droppedEntries(GtkSelectionData* data) {
    std::vector<drop::OpenedEntry> entries;
    drop::DropOpener opener(drop::DropRegistry::maxHeldFiles);
    const std::unique_ptr<gchar*, decltype(&g_strfreev)> uris(gtk_selection_data_get_uris(data), g_strfreev);
    for (gchar** uri = uris.get(); uri && *uri; ++uri) {
        if (const GCharPtr path(g_filename_from_uri(*uri, nullptr, nullptr)); path) {
            entries.push_back(opener.open(path.get()));
        } else {
            const GObjectPtr<GFile> remote(g_file_new_for_uri(*uri));
            const GCharPtr name(g_file_get_basename(remote.get()));
            entries.push_back({drop::EntryKind::file, {name ? name.get() : *uri, 0, 0, ""}, std::nullopt, {}});
        }
    }
    return entries;
}

// While a drop is open, it is looked at this often for the idle limit.
constexpr guint dropCheckSeconds = 5;

// One file drag at a time, from its first motion over the view to its leave or drop.
class FileDrop : public std::enable_shared_from_this<FileDrop> {
  public:
    FileDrop(WebKitWebView* view, std::shared_ptr<drop::DropRegistry> drops) : view_(view), drops_(std::move(drops)) {
        g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
        g_signal_connect(view_, "drag-motion", G_CALLBACK(onMotion), this);
        g_signal_connect(view_, "drag-leave", G_CALLBACK(onLeave), this);
        g_signal_connect(view_, "drag-drop", G_CALLBACK(onDrop), this);
        g_signal_connect(view_, "drag-data-received", G_CALLBACK(onDataReceived), this);
    }

    ~FileDrop() {
        if (pendingLeave_) g_source_remove(pendingLeave_);
        if (idleCheck_) g_source_remove(idleCheck_);
        if (view_) g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
    }

  private:
    // What an answer from the page needs; it may arrive after the view is gone.
    struct Pending {
        std::shared_ptr<FileDrop> self;
        GObjectPtr<GdkDragContext> drag;
        guint time;
        bool isDrop;
    };

    // Handlers return TRUE or stop the emission for drags taken here, so WebKit's own handlers never see them.
    static gboolean onMotion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
        auto* self = static_cast<FileDrop*>(data);
        if (isRefusedDrag(context)) {
            gdk_drag_status(context, GdkDragAction{}, time);
            return TRUE;
        }
        if (context != self->drag_.get()) {
            if (!isFromElsewhere(context) || !self->showsAppPage()) return FALSE;
            self->leaveNow();  // an earlier drag whose leave is still on its way ends first
            self->drag_ = retain(context);
        }
        self->cancelPendingLeave();
        const auto [pageX, pageY] = self->pagePoint(x, y);
        self->runInPage(drop::dragOverStep(pageX, pageY), onOverAnswered,
                        new Pending{self->shared_from_this(), retain(context), time, false});
        return TRUE;
    }

    static void onLeave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
        auto* self = static_cast<FileDrop*>(data);
        if (context != self->drag_.get()) return;
        g_signal_stop_emission_by_name(widget, "drag-leave");
        // GTK sends a leave just before every drop too; only a leave that no drop follows reaches the page.
        if (!self->pendingLeave_) self->pendingLeave_ = g_idle_add(onLeaveConfirmed, self);
    }

    static gboolean onLeaveConfirmed(gpointer data) {
        auto* self = static_cast<FileDrop*>(data);
        self->pendingLeave_ = 0;
        self->leave();
        return G_SOURCE_REMOVE;
    }

    void leave() {
        drag_.reset();
        runInPage(drop::dragLeaveStep(), nullptr, nullptr);
    }

    void leaveNow() {
        if (!pendingLeave_) return;
        cancelPendingLeave();
        leave();
    }

    static gboolean onDrop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
        auto* self = static_cast<FileDrop*>(data);
        if (isRefusedDrag(context)) {
            gtk_drag_finish(context, FALSE, FALSE, time);
            return TRUE;
        }
        if (context != self->drag_.get()) return FALSE;
        self->cancelPendingLeave();
        self->dropPoint_ = self->pagePoint(x, y);
        gtk_drag_get_data(widget, context, uriList(), time);
        return TRUE;
    }

    static void onDataReceived(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection,
                               guint, guint time, gpointer data) {
        auto* self = static_cast<FileDrop*>(data);
        if (context != self->drag_.get() || !self->dropPoint_) return;
        g_signal_stop_emission_by_name(widget, "drag-data-received");
        const auto [pageX, pageY] = *std::exchange(self->dropPoint_, std::nullopt);
        self->drag_.reset();
        std::optional<std::vector<drop::DroppedEntryRecord>> records;
        if (self->showsAppPage()) {  // the page may have gone meanwhile; another one gets no files
            records = self->drops_->open(droppedEntries(selection));
        }
        if (!records) {
            self->runInPage(drop::dragLeaveStep(), nullptr, nullptr);
            gtk_drag_finish(context, FALSE, FALSE, time);
            return;
        }
        self->watchIdleDrop();
        self->runInPage(drop::dropStep(pageX, pageY, *records), onDropAnswered,
                        new Pending{self->shared_from_this(), retain(context), time, true});
    }

    static void onOverAnswered(GObject* view, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        const std::optional<std::string> effect = pageAnswer<std::string>(view, result);
        const GdkDragAction action = effect && *effect != "none" ? GDK_ACTION_COPY : GdkDragAction{};
        // An answer for a drag that has left or been dropped meanwhile changes nothing.
        if (pending->drag.get() == pending->self->drag_.get() && !pending->self->dropPoint_) {
            gdk_drag_status(pending->drag.get(), action, pending->time);
        }
    }

    // The page reads the drop's files later, as it inspects them; a drop it refused is over at once.
    static void onDropAnswered(GObject* view, GAsyncResult* result, gpointer data) {
        const std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        const bool accepted = pageAnswer<bool>(view, result).value_or(false);
        if (!accepted) pending->self->drops_->close();
        gtk_drag_finish(pending->drag.get(), accepted, FALSE, pending->time);
    }

    void watchIdleDrop() {
        if (!idleCheck_) idleCheck_ = g_timeout_add_seconds(dropCheckSeconds, onIdleCheck, this);
    }

    static gboolean onIdleCheck(gpointer data) {
        auto* self = static_cast<FileDrop*>(data);
        if (self->drops_->closeIfIdle()) return G_SOURCE_CONTINUE;
        self->idleCheck_ = 0;
        return G_SOURCE_REMOVE;
    }

    template <class Value>
    static std::optional<Value> pageAnswer(GObject* view, GAsyncResult* result) {
        g_autoptr(GError) error = nullptr;
        const GObjectPtr<JSCValue> value(
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error));
        if (!value) return std::nullopt;
        if constexpr (std::is_same_v<Value, bool>) {
            if (!jsc_value_is_boolean(value.get())) return std::nullopt;
            return jsc_value_to_boolean(value.get());
        } else {
            if (!jsc_value_is_string(value.get())) return std::nullopt;
            const GCharPtr text(jsc_value_to_string(value.get()));
            return std::string(text.get());
        }
    }

    // Runs one step in the page's drop helper, the step as the one argument of the contract's function.
    void runInPage(const std::string& step, GAsyncReadyCallback done, Pending* pending) {
        if (!view_) {
            // The view is gone: a drop ends as one the page refused, and nothing of it stays readable.
            if (pending && pending->isDrop) {
                drops_->close();
                gtk_drag_finish(pending->drag.get(), FALSE, FALSE, pending->time);
            }
            delete pending;
            return;
        }
        const std::string argument(contract::dragStepArgument);
        const std::string body(contract::dragStepFunctionBody);
        GVariantBuilder arguments;
        g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&arguments, "{sv}", argument.c_str(), g_variant_new_string(step.c_str()));
        webkit_web_view_call_async_javascript_function(view_, body.c_str(), -1, g_variant_builder_end(&arguments),
                                                       nullptr, nullptr, nullptr, done, pending);
    }

    bool showsAppPage() const {
        const char* address = view_ ? webkit_web_view_get_uri(view_) : nullptr;
        return address && drops_->isAppPage(address);
    }

    std::pair<double, double> pagePoint(gint x, gint y) const {
        const double zoom = webkit_web_view_get_zoom_level(view_);
        return {x / zoom, y / zoom};
    }

    void cancelPendingLeave() {
        if (pendingLeave_) g_source_remove(std::exchange(pendingLeave_, 0));
    }

    WebKitWebView* view_;  // cleared by GObject when the view goes
    std::shared_ptr<drop::DropRegistry> drops_;
    GObjectPtr<GdkDragContext> drag_;  // the drag taken from WebKit, until it leaves or is dropped
    guint pendingLeave_ = 0;
    guint idleCheck_ = 0;
    std::optional<std::pair<double, double>> dropPoint_;  // set while the dropped file list is on its way
};

}  // namespace

void addPageDragScript(WebKitUserContentManager* scripts, const std::string& dragScript,
                       const std::string& pagePattern) {
    const char* allowList[] = {pagePattern.c_str(), nullptr};
    WebKitUserScript* script = webkit_user_script_new(dragScript.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowList, nullptr);
    webkit_user_content_manager_add_script(scripts, script);
    webkit_user_script_unref(script);
}

void acceptFileDrops(WebKitWebView* view, std::shared_ptr<drop::DropRegistry> drops) {
    // The view owns the handler state; answers still on their way keep it alive after the view has gone.
    auto* owner = new std::shared_ptr<FileDrop>(std::make_shared<FileDrop>(view, std::move(drops)));
    g_object_set_data_full(G_OBJECT(view), "tessmora-file-drop", owner,
                           [](gpointer data) { delete static_cast<std::shared_ptr<FileDrop>*>(data); });
}

SchemeServer servingDroppedFiles(std::shared_ptr<drop::DropRegistry> drops, SchemeServer assets) {
    return [drops = std::move(drops), assets = std::move(assets)](std::string_view address) {
        if (std::optional<assets::AssetResponse> dropped = drops->serve(address)) return std::move(*dropped);
        return assets(address);
    };
}

}  // namespace tessmora::platform::gtk
