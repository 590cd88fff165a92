// Writing the settings file whole: the new text goes into a new file beside it, which then takes the old
// one's place in one step (through a link, the file it points to), so a stopped program never leaves half
// a file (settings_store_posix.cpp, settings_store_windows.cpp).
#pragma once

#include <string>

namespace zelmor {

// False with the reason ("cannot write PATH: ...") in `error` when the file could not be written.
bool WriteSettingsText(const std::string& path, const std::string& text, std::string& error);

}  // namespace zelmor
