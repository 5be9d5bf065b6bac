// A small drag source for the desktop tests: a window at a given place whose whole area can be dragged, offering
// the files named on the command line as a text/uri-list, the way a file manager does; or, with --as, the given
// text as one other kind of data, the way a browser offers a link (_NETSCAPE_URL, text/x-moz-url, text/plain).
// Usage: tessmora-drag-source X Y FILE...
//        tessmora-drag-source X Y --as TARGET TEXT
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> fileUris(int count, char** paths) {
    std::vector<std::string> uris;
    for (int index = 0; index < count; ++index) {
        GError* error = nullptr;
        gchar* absolute = g_canonicalize_filename(paths[index], nullptr);
        gchar* uri = g_filename_to_uri(absolute, nullptr, &error);
        g_free(absolute);
        if (!uri) {
            std::fprintf(stderr, "%s\n", error->message);
            std::exit(2);
        }
        uris.emplace_back(uri);
        g_free(uri);
    }
    return uris;
}

struct OfferedText {
    std::string target;
    std::string text;
};

void offerText(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer offered) {
    const auto& offer = *static_cast<const OfferedText*>(offered);
    std::string bytes = offer.text;
    if (offer.target == "text/x-moz-url") {
        // Firefox's link type: UTF-16 "address newline title"; the test texts are ASCII.
        bytes.clear();
        for (const char c : offer.text + "\n" + offer.text) bytes += {c, '\0'};
    }
    gtk_selection_data_set(data, gdk_atom_intern(offer.target.c_str(), FALSE), 8,
                           reinterpret_cast<const guchar*>(bytes.data()), static_cast<gint>(bytes.size()));
}

void offerUris(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer uris) {
    const auto& list = *static_cast<const std::vector<std::string>*>(uris);
    std::vector<gchar*> pointers;
    for (const std::string& uri : list) pointers.push_back(const_cast<gchar*>(uri.c_str()));
    pointers.push_back(nullptr);
    gtk_selection_data_set_uris(data, pointers.data());
}

// The test reads these lines to follow the gesture: whether the window under the pointer takes the drop, and how
// the drag ended.
void report(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void reportAction(GdkDragContext*, GdkDragAction action, gpointer) { report(action ? "action copy" : "action none"); }

void followDrag(GtkWidget*, GdkDragContext* context, gpointer) {
    g_signal_connect(context, "action-changed", G_CALLBACK(reportAction), nullptr);
    report("drag-begin");
}

gboolean reportFailure(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer) {
    report("drag-failed");
    return FALSE;
}

void reportEnd(GtkWidget*, GdkDragContext*, gpointer) { report("drag-end"); }

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    const bool asText = argc == 6 && std::string(argv[3]) == "--as";
    if (argc < 4 || (std::string(argv[3]) == "--as" && !asText)) {
        std::fprintf(stderr, "usage: tessmora-drag-source X Y FILE... | X Y --as TARGET TEXT\n");
        return 2;
    }
    const std::vector<std::string> uris = asText ? std::vector<std::string>{} : fileUris(argc - 3, argv + 3);
    const OfferedText offered{asText ? argv[4] : "", asText ? argv[5] : ""};

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "tessmora-drag-source");
    gtk_window_set_default_size(GTK_WINDOW(window), 120, 120);
    gtk_window_move(GTK_WINDOW(window), std::atoi(argv[1]), std::atoi(argv[2]));
    GtkWidget* area = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(window), area);
    GtkTargetEntry target{const_cast<gchar*>(asText ? offered.target.c_str() : "text/uri-list"), 0, 0};
    const auto actions = asText ? GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK) : GDK_ACTION_COPY;
    gtk_drag_source_set(area, GDK_BUTTON1_MASK, &target, 1, actions);
    if (asText) {
        g_signal_connect(area, "drag-data-get", G_CALLBACK(offerText), const_cast<OfferedText*>(&offered));
    } else {
        g_signal_connect(area, "drag-data-get", G_CALLBACK(offerUris), const_cast<std::vector<std::string>*>(&uris));
    }
    g_signal_connect(area, "drag-begin", G_CALLBACK(followDrag), nullptr);
    g_signal_connect(area, "drag-failed", G_CALLBACK(reportFailure), nullptr);
    g_signal_connect(area, "drag-end", G_CALLBACK(reportEnd), nullptr);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
