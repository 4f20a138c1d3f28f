// The chord reader of `vx_config.json`: any text gives the default chord, a decoded chord or
// none, without fault.

#include "fuzz_check.h"
#include "toggle_chord.h"

using namespace quillarby::desktop;
using quillarby::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(quillarby::fuzz::text_of(data, size));
    const std::optional<std::string> chord = choose_toggle_chord(text);
    // A chord other than the default comes from the text (a decoded string is never longer than
    // its escaped form).
    check(!chord || *chord == kDefaultToggleChord || chord->size() <= text.size(),
          "a chord longer than the configuration it came from");
    return 0;
}
