// Reads a window's pixels off the X server, for the launch benchmark: the moment a program's window first shows its
// finished page, as a user sees it, with no WebDriver and nothing inside the program.
//   paint-watch capture NAME FILE   waits for the window titled NAME to be mapped and saves its pixels once they
//                                   show more than one colour (more than the background the window is filled with
//                                   before its page paints), have held still for three seconds and ten seconds have
//                                   passed: its finished page, even on a machine busy enough to pause a launch
//   paint-watch wait NAME FILE      prints the CLOCK_MONOTONIC time, in seconds, at which the window titled NAME
//                                   first shows exactly the pixels saved in FILE
// DISPLAY names the X server. The window is looked at every 2 ms, in 32 rows spread over its height, so that looking
// costs the watched program little of the machine.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Pixels = std::vector<char>;

std::optional<Window> findWindow(Display* display, Window parent, const std::string& name) {
    Window root = 0, parentOfParent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &parentOfParent, &children, &count)) return std::nullopt;
    std::optional<Window> found;
    for (unsigned index = 0; index < count && !found; ++index) {
        char* title = nullptr;
        XWindowAttributes attributes{};
        if (XFetchName(display, children[index], &title) && title) {
            if (name == title && XGetWindowAttributes(display, children[index], &attributes) &&
                attributes.map_state == IsViewable) {
                found = children[index];
            }
            XFree(title);
        }
        if (!found) found = findWindow(display, children[index], name);
    }
    if (children) XFree(children);
    return found;
}

constexpr int rowsLookedAt = 32;

// The window's pixels in `rows` rows spread over its height (all of them for 0), or nothing while they cannot be read
// (not mapped yet, or gone).
std::optional<Pixels> pixelsOf(Display* display, Window window, int rows = rowsLookedAt) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return std::nullopt;
    if (rows == 0) rows = attributes.height;
    Pixels pixels;
    for (int row = 0; row < rows; ++row) {
        const int y = (2 * row + 1) * attributes.height / (2 * rows);
        XImage* image = XGetImage(display, window, 0, y, attributes.width, 1, AllPlanes, ZPixmap);
        if (!image) return std::nullopt;
        pixels.insert(pixels.end(), image->data, image->data + image->bytes_per_line);
        XDestroyImage(image);
    }
    return pixels;
}

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }

Window waitForWindow(Display* display, const std::string& name) {
    for (;;) {
        if (const auto window = findWindow(display, DefaultRootWindow(display), name)) return *window;
        pause();
    }
}

// Whether the pixels (four bytes each) are all of one colour; the whole window is looked at for this, since a short
// page may fall between the rows looked at.
bool oneColour(const Pixels& pixels) {
    for (std::size_t at = 4; at + 4 <= pixels.size(); at += 4) {
        if (std::memcmp(pixels.data(), pixels.data() + at, 4) != 0) return false;
    }
    return true;
}

int capture(Display* display, const std::string& name, const char* file) {
    const Window window = waitForWindow(display, name);
    const double mapped = monotonicSeconds();
    Pixels last;
    double since = mapped;
    for (;;) {
        const auto pixels = pixelsOf(display, window);
        const double now = monotonicSeconds();
        if (pixels && *pixels != last) {
            last = *pixels;
            since = now;
        } else if (pixels && now - since >= 3.0 && now - mapped >= 10.0 &&
                   !oneColour(pixelsOf(display, window, 0).value_or(last))) {
            std::ofstream(file, std::ios::binary).write(last.data(), static_cast<std::streamsize>(last.size()));
            return 0;
        }
        pause();
    }
}

int wait(Display* display, const std::string& name, const char* file) {
    std::ifstream in(file, std::ios::binary);
    const Pixels finished((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Window window = waitForWindow(display, name);
    for (;;) {
        if (const auto pixels = pixelsOf(display, window); pixels && *pixels == finished) {
            std::printf("%.6f\n", monotonicSeconds());
            return 0;
        }
        pause();
    }
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }  // a window may go while it is looked at

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::strcmp(argv[1], "capture") != 0 && std::strcmp(argv[1], "wait") != 0)) {
        std::fprintf(stderr, "usage: paint-watch capture|wait WINDOW_NAME FILE\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "paint-watch: no display\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    const int status =
        std::strcmp(argv[1], "capture") == 0 ? capture(display, argv[2], argv[3]) : wait(display, argv[2], argv[3]);
    XCloseDisplay(display);
    return status;
}
