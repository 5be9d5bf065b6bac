/*
 * Builds a modal error box from the report's texts and returns without waiting; the answer arrives
 * later in the response handler, which destroys the box and then runs the callback.
 */
#include "platform/gtk/stop_dialog.h"

#include <memory>

namespace tessmora::platform::gtk {
namespace {

// The response id is ignored: the button sends GTK_RESPONSE_CLOSE, closing the window sends
// GTK_RESPONSE_DELETE_EVENT, and both end the same way.
void onResponse(GtkDialog* dialog, gint, gpointer data) {
    // Takes over the heap copy made when the signal was connected, and frees it after the call
    // below.
    const std::unique_ptr<std::function<void()>> quit(static_cast<std::function<void()>*>(data));
    gtk_widget_destroy(GTK_WIDGET(dialog));
    (*quit)();
}

}  // namespace

void showStopDialog(GtkWindow* parent, const recovery::StopReport& report, std::function<void()> quit) {
    GtkWidget* dialog =
        gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                               GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE, "%s", report.title.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", report.message.c_str());
    gtk_dialog_add_button(GTK_DIALOG(dialog), report.quit.c_str(), GTK_RESPONSE_CLOSE);
    gtk_window_set_title(GTK_WINDOW(dialog), report.title.c_str());
    g_signal_connect(dialog, "response", G_CALLBACK(onResponse), new std::function<void()>(std::move(quit)));
    gtk_widget_show_all(dialog);
}

}  // namespace tessmora::platform::gtk
