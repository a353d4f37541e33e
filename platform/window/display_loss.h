#pragma once
// The X server gone: Xlib would end the program at once with exit code 1, and no
// call into SDL returns once the connection has broken.

#include <functional>

namespace platform::window {

// What ends the program when the display is lost instead; it must not return.
void SetLostDisplayEnding(std::function<void()> end);

// X errors reported on standard error, never ending the program as Xlib's own handler
// does. Before SDL starts video: SDL keeps the handler it finds and puts it back before
// it closes the display, where an error of the last moment is read.
void HearXErrors();

// Where SDL draws through X11, the ending set runs instead of Xlib's. Once the window
// is open, since SDL may set a handler of its own when it starts.
void HearLostDisplay();

}  // namespace platform::window
