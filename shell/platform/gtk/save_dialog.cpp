#include "platform/gtk/save_dialog.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/gtk/dialog_language.h"
#include "platform/gtk/gobject_ptr.h"

namespace tessmora::platform::gtk {
namespace {

// One dialog in flight, from the request to the user's answer.
struct DialogCall {
    GObjectPtr<WebKitWebView> view;
    std::string pageOrigin;
    services::SaveDialogOptions options;
    services::SaveDialogAnswer answer;
    GtkFileChooserNative* dialog = nullptr;  // shown once its language is known
};

// The calls under way by number, so an answer that comes late finds nothing rather than a later call; touched on the
// main thread only.
std::map<std::uint64_t, DialogCall*>& openCalls() {
    static std::map<std::uint64_t, DialogCall*> calls;
    return calls;
}

// The file chosen last in this run, whose folder the next dialog opens in. The shell keeps it, never the page.
std::optional<std::filesystem::path>& lastChosenFile() {
    static std::optional<std::filesystem::path> chosen;
    return chosen;
}

// Ends a call with `chosen`, or cancelled: the dialog goes, and the answer is handed on.
void finishCall(std::uint64_t number, std::optional<std::string> chosen) {
    const auto found = openCalls().find(number);
    if (found == openCalls().end()) return;
    const std::unique_ptr<DialogCall> call(found->second);
    openCalls().erase(found);
    if (call->dialog) {
        g_signal_handlers_disconnect_matched(call->dialog, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                             GSIZE_TO_POINTER(number));
        gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(call->dialog));
        g_object_unref(call->dialog);  // the reference that showDialog made; the call ends here
    }
    if (chosen) lastChosenFile() = *chosen;
    call->answer(std::move(chosen));
}

void onResponse(GtkNativeDialog* dialog, gint response, gpointer number) {
    std::optional<std::string> chosen;
    if (response == GTK_RESPONSE_ACCEPT) {
        const GCharPtr path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
        if (path) chosen = path.get();
    }
    finishCall(GPOINTER_TO_SIZE(number), std::move(chosen));
}

std::optional<std::filesystem::path> picturesFolder() {
    const gchar* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
    return pictures ? std::optional<std::filesystem::path>(pictures) : std::nullopt;
}

void showDialog(std::uint64_t number, DialogCall& call, dialogs::Language language) {
    const services::SaveDialogOptions& options = call.options;
    GtkWidget* toplevel = call.view ? gtk_widget_get_toplevel(GTK_WIDGET(call.view.get())) : nullptr;
    const std::string title = services::saveDialogTitle(options, language);
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(title.c_str(), toplevel && GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr,
                                    GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    // Choosing an existing file asks before replacing it, as save dialogs do.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (options.canCreateDirectories) gtk_file_chooser_set_create_folders(chooser, *options.canCreateDirectories);
    const services::DialogStart start = services::dialogStartFor(options.defaultPath.value_or(""));
    const std::filesystem::path folder =
        start.folder.value_or(services::defaultSaveFolder(lastChosenFile(), picturesFolder(), g_get_home_dir()));
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    if (start.suggestedName) gtk_file_chooser_set_current_name(chooser, start.suggestedName->c_str());
    for (const services::FileFilter& filter : options.filters) {
        GtkFileFilter* gtkFilter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtkFilter, filter.name.c_str());
        for (const std::string& extension : filter.extensions) {
            gtk_file_filter_add_pattern(gtkFilter, services::filterPattern(extension).c_str());
        }
        gtk_file_chooser_add_filter(chooser, gtkFilter);  // takes the new filter
    }
    call.dialog = dialog;
    g_signal_connect(dialog, "response", G_CALLBACK(onResponse), GSIZE_TO_POINTER(number));
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// The dialog opens once its title's language is known: the studio's as its page declares it.
gboolean startCall(gpointer data) {
    static std::uint64_t lastNumber = 0;
    const std::uint64_t number = ++lastNumber;
    auto* call = static_cast<DialogCall*>(data);
    openCalls().emplace(number, call);
    findDialogLanguage(call->view.get(), call->pageOrigin, [number](dialogs::Language language) {
        const auto found = openCalls().find(number);
        if (found != openCalls().end() && !found->second->dialog) showDialog(number, *found->second, language);
    });
    return G_SOURCE_REMOVE;
}

}  // namespace

void closeSaveDialogs() {
    while (!openCalls().empty()) finishCall(openCalls().begin()->first, std::nullopt);
}

services::SaveDialogRunner makeSaveDialogRunner(WebKitWebView* view, std::string pageOrigin) {
    return [view, pageOrigin = std::move(pageOrigin)](const services::SaveDialogOptions& options,
                                                      services::SaveDialogAnswer answer) {
        GObjectPtr<WebKitWebView> held(view ? retain(view) : nullptr);
        g_main_context_invoke(nullptr, startCall,
                              new DialogCall{std::move(held), pageOrigin, options, std::move(answer)});
    };
}

}  // namespace tessmora::platform::gtk
