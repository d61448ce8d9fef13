// kit/web/web_kit.h -- what the browser's entry point asks of the web back end besides the kit's own
// objects: the page's keyboard and touch controls, the Fullscreen API, pictures put straight on the
// canvas, and the sound held while the game is paused.
#pragma once

#include <cstdint>

namespace webkit {

// Keys the shell handles itself (Esc, Alt+Enter) go to this handler before the game's keyboard
// state sees them; `code` is the KeyboardEvent.code. It answers true when it used the key.
using ShellKeyHandler = bool (*)(const char* code, bool down, bool alt);

// Listens to the page's keyboard and its touch controls from now on: game keys are held in the state
// InputDevice::refresh reads, keys the game uses do not scroll the page, the touch pad and fire button
// steer and fire as the keys do, and the touch end button is Esc to the handler. Called once by the
// entry point.
void startKeyboard(ShellKeyHandler handler);
// Every key released and every finger lifted, as when the page loses the focus.
void releaseAllKeys();

// The canvas in full screen (scaled with its aspect kept, sharp pixels) or back in the page. The
// browser may refuse outside a key press or a click; the page's own state then stays as it is.
void setFullScreen(bool fullScreen);
bool isFullScreen();

// width x height RGBA pixels on the canvas, for the title picture before the game starts.
void showPicture(const uint8_t* rgba, int width, int height);
// The page's audio context suspended, the tune and every shot held where they are, or running on
// from there; for a game that pauses and resumes.
void pauseSound(bool paused);

// The named bitmap (a built-in resource such as "SPLASH", else a file) on the canvas, before the game
// has a Screen. False when it cannot be read.
bool showBitmap(const char* name);

}  // namespace webkit
