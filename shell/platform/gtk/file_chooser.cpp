/*
 * Answers a page's file input with a native GTK picker. The signal handler puts the view and the
 * request into a heap-allocated Chooser and asks for the dialog language; once that is known the
 * dialog is shown, and its response goes back to the request. The Chooser lives across these
 * callbacks and is freed by the response handler.
 */
#include "platform/gtk/file_chooser.h"

#include <memory>
#include <vector>

#include "platform/gtk/dialog_language.h"
#include "platform/gtk/gobject_ptr.h"

namespace tessmora::platform::gtk {
namespace {

// One picker from the page's request to the user's answer, which goes to the request whatever happened meanwhile.
struct Chooser {
    GObjectPtr<WebKitWebView> view;
    GObjectPtr<WebKitFileChooserRequest> request;
    // Null until show creates it. No parent window owns a native dialog, so this reference keeps
    // it alive while it is open.
    GObjectPtr<GtkFileChooserNative> dialog;
};

void onResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
    const std::unique_ptr<Chooser> chooser(static_cast<Chooser*>(data));
    // The Chooser is freed on return, so the handler goes first; a further response would arrive
    // with a dangling pointer.
    g_signal_handlers_disconnect_by_data(dialog, data);
    // Every response but accept, closing the dialog included, must still end the request.
    if (response != GTK_RESPONSE_ACCEPT) return webkit_file_chooser_request_cancel(chooser->request.get());
    GSList* chosen = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    std::vector<const gchar*> files;
    for (GSList* file = chosen; file; file = file->next) files.push_back(static_cast<const gchar*>(file->data));
    // WebKit reads up to a null entry, so two files make three pointers. The strings still belong
    // to the list, which is therefore freed only after the call.
    files.push_back(nullptr);
    webkit_file_chooser_request_select_files(chooser->request.get(), files.data());
    g_slist_free_full(chosen, g_free);
}

// Shows the picker; the chooser is the response's to end.
void show(Chooser* chooser, dialogs::Language language) {
    WebKitFileChooserRequest* request = chooser->request.get();
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(chooser->view.get()));
    const std::string title(dialogs::dialogTitle(dialogs::DialogPurpose::chooseImages, language));
    chooser->dialog.reset(gtk_file_chooser_native_new(title.c_str(),
                                                      GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr,
                                                      GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr));
    auto* dialog = chooser->dialog.get();
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog),
                                         webkit_file_chooser_request_get_select_multiple(request));
    // Null when the input names no accepted types; the picker then shows every file.
    if (GtkFileFilter* accepted = webkit_file_chooser_request_get_mime_types_filter(request)) {
        gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(dialog), accepted);
    }
    g_signal_connect(dialog, "response", G_CALLBACK(onResponse), chooser);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

gboolean onRunFileChooser(WebKitWebView* view, WebKitFileChooserRequest* request, gpointer pageOrigin) {
    // The language is found once, so the picker shows once.
    auto* chooser = new Chooser{retain(view), retain(request), nullptr};
    findDialogLanguage(view, *static_cast<const std::string*>(pageOrigin),
                       [chooser](dialogs::Language language) { show(chooser, language); });
    return TRUE;  // the engine shows no picker of its own
}

}  // namespace

void offerFileChooser(WebKitWebView* view, std::string pageOrigin) {
    // The connection owns the string and deletes it when the handler goes, so each request finds
    // it valid.
    g_signal_connect_data(
        view, "run-file-chooser", G_CALLBACK(onRunFileChooser), new std::string(std::move(pageOrigin)),
        [](gpointer data, GClosure*) { delete static_cast<std::string*>(data); }, GConnectFlags{});
}

}  // namespace tessmora::platform::gtk
