// Reference for the shell launch benchmark: the smallest GTK 3 window of the main window's size. It prints the
// wall-clock time of its first paint (microseconds since the epoch) and quits.
#include <gtk/gtk.h>

#include <cstdio>

namespace {

gboolean quitSoon(gpointer) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

gboolean onFirstDraw(GtkWidget* window, cairo_t*, gpointer) {
    std::printf("%lld\n", static_cast<long long>(g_get_real_time()));
    std::fflush(stdout);
    g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(onFirstDraw), nullptr);
    g_idle_add(quitSoon, nullptr);
    return FALSE;
}

}  // namespace

int main() {
    if (!gtk_init_check(nullptr, nullptr)) return 1;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1120, 810);
    g_signal_connect(window, "draw", G_CALLBACK(onFirstDraw), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
