// Test tool: prints a fingerprint of the pointer's current cursor image on the X display
// (size, hot spot and a hash of the pixels), so a test can tell cursor shapes apart.

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <cstdint>
#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cursor_probe: no display\n");
        return 2;
    }
    int event_base = 0;
    int error_base = 0;
    if (!XFixesQueryExtension(display, &event_base, &error_base)) {
        std::fprintf(stderr, "cursor_probe: no XFIXES extension\n");
        XCloseDisplay(display);
        return 2;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (image == nullptr) {
        std::fprintf(stderr, "cursor_probe: no cursor image\n");
        XCloseDisplay(display);
        return 2;
    }
    std::uint64_t hash = 1469598103934665603ULL;
    const unsigned long count = static_cast<unsigned long>(image->width) * image->height;
    for (unsigned long index = 0; index < count; ++index) {
        hash = (hash ^ static_cast<std::uint32_t>(image->pixels[index])) * 1099511628211ULL;
    }
    std::printf("%ux%u+%u+%u:%016llx\n", image->width, image->height, image->xhot, image->yhot,
                static_cast<unsigned long long>(hash));
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
