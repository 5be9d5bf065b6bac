#include "platform/gtk/save_dialog.h"

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/gtk/gobject_ptr.h"

namespace tessmora::platform::gtk {
namespace {

// One dialog in flight, from the request to the user's answer.
struct DialogCall {
    GtkWindow* parent;
    services::SaveDialogOptions options;
    services::SaveDialogAnswer answer;
    GtkFileChooserNative* dialog = nullptr;
};

// The dialogs on screen; touched on the main thread only.
std::set<DialogCall*>& openDialogs() {
    static std::set<DialogCall*> calls;
    return calls;
}

// Ends a call with `chosen`, or cancelled: the dialog goes, and the answer is handed on.
void finishCall(DialogCall* call, std::optional<std::string> chosen) {
    const std::unique_ptr<DialogCall> owned(call);
    openDialogs().erase(call);
    g_signal_handlers_disconnect_by_data(call->dialog, call);
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(call->dialog));
    g_object_unref(call->dialog);  // the reference that showDialog made; the call ends here
    call->answer(std::move(chosen));
}

void onResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::optional<std::string> chosen;
    if (response == GTK_RESPONSE_ACCEPT) {
        const GCharPtr path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
        if (path) chosen = path.get();
    }
    finishCall(static_cast<DialogCall*>(data), std::move(chosen));
}

gboolean showDialog(gpointer data) {
    auto* call = static_cast<DialogCall*>(data);
    const services::SaveDialogOptions& options = call->options;
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        options.title ? options.title->c_str() : nullptr, call->parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    // Choosing an existing file asks before replacing it, as save dialogs do.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (options.canCreateDirectories) gtk_file_chooser_set_create_folders(chooser, *options.canCreateDirectories);
    const services::DialogStart start = services::dialogStartFor(options.defaultPath.value_or(""));
    if (start.folder) gtk_file_chooser_set_current_folder(chooser, start.folder->c_str());
    if (start.suggestedName) gtk_file_chooser_set_current_name(chooser, start.suggestedName->c_str());
    for (const services::FileFilter& filter : options.filters) {
        GtkFileFilter* gtkFilter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtkFilter, filter.name.c_str());
        for (const std::string& extension : filter.extensions) {
            gtk_file_filter_add_pattern(gtkFilter, services::filterPattern(extension).c_str());
        }
        gtk_file_chooser_add_filter(chooser, gtkFilter);  // takes the new filter
    }
    call->dialog = dialog;
    openDialogs().insert(call);
    g_signal_connect(dialog, "response", G_CALLBACK(onResponse), call);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    return G_SOURCE_REMOVE;
}

}  // namespace

void closeSaveDialogs() {
    while (!openDialogs().empty()) finishCall(*openDialogs().begin(), std::nullopt);
}

services::SaveDialogRunner makeSaveDialogRunner(GtkWindow* parent) {
    return [parent](const services::SaveDialogOptions& options, services::SaveDialogAnswer answer) {
        g_main_context_invoke(nullptr, showDialog, new DialogCall{parent, options, std::move(answer)});
    };
}

}  // namespace tessmora::platform::gtk
