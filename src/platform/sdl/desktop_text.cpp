#include "platform/sdl/desktop_text.h"

#include <SDL2/SDL.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <clocale>
#include <cstring>

namespace zelmor {

namespace {

// The character set the player's environment names (LC_ALL, LC_CTYPE, LANG), UTF-8 or not.
bool PlayerUsesUtf8() {
  const locale_t own = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (own == static_cast<locale_t>(nullptr)) return false;
  const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, own), "UTF-8") == 0;
  freelocale(own);
  return utf8;
}

}  // namespace

void SetWindowTitle(SDL_Window* window, const std::string& title) {
  const bool ascii = std::all_of(title.begin(), title.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    SDL_SetWindowTitle(window, title.c_str());
    return;
  }
  // Only the main thread names the window; the program's thread reads no character set.
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "");
  SDL_SetWindowTitle(window, title.c_str());
  std::setlocale(LC_CTYPE, before.c_str());
}

std::string_view TitleDash() {
  static const bool utf8 = PlayerUsesUtf8();
  return utf8 ? " \u2014 " : " - ";
}

}  // namespace zelmor
