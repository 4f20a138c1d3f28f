// Holds a key grab on the root window as another X client would, until it is ended: the global
// shortcut test uses it to take a chord away from the program. Arguments: a key name ("g") and
// modifiers among "control", "alt", "shift", "super". Prints "grabbed" once it holds the grab.

#include <X11/Xlib.h>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s KEY [control|alt|shift|super]...\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    unsigned modifiers = 0;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "control") == 0)
            modifiers |= ControlMask;
        if (std::strcmp(argv[i], "alt") == 0)
            modifiers |= Mod1Mask;
        if (std::strcmp(argv[i], "shift") == 0)
            modifiers |= ShiftMask;
        if (std::strcmp(argv[i], "super") == 0)
            modifiers |= Mod4Mask;
    }
    const KeyCode keycode = XKeysymToKeycode(display, XStringToKeysym(argv[1]));
    if (keycode == 0) {
        std::fprintf(stderr, "unknown key %s\n", argv[1]);
        return 1;
    }
    for (const unsigned lock :
         {0U, unsigned(LockMask), unsigned(Mod2Mask), unsigned(LockMask | Mod2Mask)}) {
        XGrabKey(display, keycode, modifiers | lock, DefaultRootWindow(display), False,
                 GrabModeAsync, GrabModeAsync);
    }
    XSync(display, False);
    std::printf("grabbed\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}
