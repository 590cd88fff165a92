// The sound libraries SDL tries in turn print their own complaints on standard error when they find no
// device (the ALSA library eight lines of them); while the device is looked for, standard error goes
// nowhere, and the one line that matters is the game's own (quiet_stderr.cpp; on Windows, whose sound
// systems say nothing there, quiet_stderr_windows.cpp leaves it as it is).
#pragma once

namespace zelmor {

class QuietStandardError {
 public:
  QuietStandardError();
  ~QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace zelmor
