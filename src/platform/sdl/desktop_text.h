// The window's title in the desktop's own character set. On X11, Xlib converts a title to the character
// set of the program's locale, the plain C one here (the game's texts are its own code page), so a title
// beyond ASCII ("ZELMOR — volume 60") would never reach the desktop's _NET_WM_NAME
// (desktop_text.cpp; on Windows, whose window titles are Unicode whatever the locale,
// desktop_text_windows.cpp).
#pragma once

#include <string>
#include <string_view>

struct SDL_Window;

namespace zelmor {

// Sets the title (UTF-8); one beyond ASCII is set in the player's character set for that moment.
void SetWindowTitle(SDL_Window* window, const std::string& title);

// What separates the title from its note: an em dash where the player's character set has one, else a
// hyphen.
std::string_view TitleDash();

}  // namespace zelmor
