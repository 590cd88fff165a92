// The sign-in form: the player's name, the speed and the sound answer, read at fixed places of the form.
#pragma once

namespace zelmor {

void SignInDialog();  // asks for the name unless LastKey is "R"; leaves the form on the text screen

}  // namespace zelmor
