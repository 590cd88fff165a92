/*
 * Hands titles to SDL unconverted and always separates with an em dash.
 */
#include "platform/sdl/desktop_text.h"

#include <SDL2/SDL.h>

namespace zelmor {

void SetWindowTitle(SDL_Window* window, const std::string& title) { SDL_SetWindowTitle(window, title.c_str()); }

std::string_view TitleDash() { return " \u2014 "; }

}  // namespace zelmor
