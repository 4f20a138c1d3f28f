// Trades the characters of two keys of the X keyboard, as a French layout puts "q" on the key
// right of Caps Lock and "a" where a US keyboard has "q": the global shortcut test uses it to type
// on a layout that moves letters. Arguments: the two key names ("a" "q"). Prints "swapped".

#include <X11/Xlib.h>
#include <cstdio>
#include <vector>

namespace {

// Every level of a key's characters, `per_key` of them.
std::vector<KeySym> characters_of(Display* display, KeyCode code, int& per_key) {
    KeySym* read = XGetKeyboardMapping(display, code, 1, &per_key);
    std::vector<KeySym> characters(read, read + per_key);
    XFree(read);
    return characters;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s KEY KEY\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const KeyCode first = XKeysymToKeycode(display, XStringToKeysym(argv[1]));
    const KeyCode second = XKeysymToKeycode(display, XStringToKeysym(argv[2]));
    if (first == 0 || second == 0 || first == second) {
        std::fprintf(stderr, "no two keys give %s and %s\n", argv[1], argv[2]);
        return 1;
    }
    int first_count = 0;
    int second_count = 0;
    std::vector<KeySym> first_characters = characters_of(display, first, first_count);
    std::vector<KeySym> second_characters = characters_of(display, second, second_count);
    if (first_count != second_count) {
        std::fprintf(stderr, "the keys hold different numbers of characters\n");
        return 1;
    }
    XChangeKeyboardMapping(display, first, second_count, second_characters.data(), 1);
    XChangeKeyboardMapping(display, second, first_count, first_characters.data(), 1);
    XSync(display, False);
    XCloseDisplay(display);
    std::puts("swapped");
    return 0;
}
