// Reading a file named on the command line (a key script, a recording) whole, with a limit: a device
// that never ends (/dev/zero) or a folder is a clear error, never an endless read or an empty file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelmor {

// Reads the file at `path` ("-": standard input) into `text`. False with `error` ("cannot read the key
// script file X: ...") when it cannot be read or holds more than `limit` bytes; `what` names the file
// for the player ("the key script file").
bool ReadWholeFile(const std::string& path, std::size_t limit, const std::string& what, std::string& text,
                   std::string& error);

// Writes `text` as the whole new contents of the file at `path` as the high-score file is saved
// (dos/host_files.h): in the old file's place in one step, keeping its owner, group, mode and extended
// attributes, through a link (one to a file not yet made makes it where it points), removing what a
// stopped save left beside it; or into the file itself where it cannot be replaced. False with `error`
// ("cannot write PATH: File access denied") when it could not be written.
bool SaveWholeFile(const std::string& path, std::string_view text, std::string& error);

}  // namespace zelmor
