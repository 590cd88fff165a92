// Game controllers as the PC's keyboard: SDL's game controller support, so every pad it knows has the
// same buttons. The d-pad steers as the cursor keys do (a held direction repeats as a held key); the left
// stick steers too, one key each time it is pushed into a new direction, never a stream; the buttons type
// the keys the game's screens ask for:
//   A Enter, B Escape, X Space, Start Space, Y "Y", Back "N", left shoulder "S", right shoulder "R",
//   the right stick up/right/down/left "1" "2" "3" "4", the left trigger "5", the right trigger "0".
// Controllers plugged in while the game runs work at once.
#pragma once

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_gamecontroller.h>

#include <vector>

#include "platform/pc/machine.h"

namespace zelmor {

// What a controller's event means for the keyboard.
struct PadInput {
  enum class Kind {
    None,     // nothing for the game
    Press,    // `key` goes down (and repeats while held), the key `keyId`
    Release,  // the key `keyId` comes up
    ReleaseAll,  // a controller went: none of its keys is held any more
    Tap,      // `key` is typed once
  };
  Kind kind = Kind::None;
  Keystroke key;
  int keyId = 0;
};

// The stick's direction: -1 in the middle, else an SDL_GameControllerButton of the d-pad. Pushed past
// half way a direction counts; it lasts until the stick is back within a quarter of the way or pushed
// further in another direction.
int StickDirection(int x, int y, int previous);

class Controllers {
 public:
  Controllers() = default;
  Controllers(const Controllers&) = delete;
  Controllers& operator=(const Controllers&) = delete;
  ~Controllers() { Close(); }

  // Starts SDL's game controller support (on the thread that takes the window's events) and opens the
  // controllers already plugged in; later ones come as events. False when there is no support.
  bool Open();
  void Close();
  // Opens and closes the controllers that come and go, and turns the others' events into key input.
  PadInput Translate(const SDL_Event& event);

 private:
  struct Pad {
    SDL_JoystickID id = -1;
    SDL_GameController* controller = nullptr;
    int axes[SDL_CONTROLLER_AXIS_MAX] = {};
    int left = -1, right = -1;  // the sticks' directions
    bool triggers[2] = {};      // pulled past half way
  };
  Pad* Find(SDL_JoystickID id);
  void Add(int deviceIndex);

  bool started_ = false;
  std::vector<Pad> pads_;
};

}  // namespace zelmor
