// Reading a file named on the command line (a key script, a recording) whole, with a limit: a device
// that never ends (/dev/zero) or a folder is a clear error, never an endless read or an empty file.
#pragma once

#include <cstddef>
#include <string>

namespace zelmor {

// Reads the file at `path` ("-": standard input) into `text`. False with `error` ("cannot read the key
// script file X: ...") when it cannot be read or holds more than `limit` bytes; `what` names the file
// for the player ("the key script file").
bool ReadWholeFile(const std::string& path, std::size_t limit, const std::string& what, std::string& text,
                   std::string& error);

}  // namespace zelmor
