// Writing the settings file whole, as the high-score file is saved: the new text goes into a new file
// beside it, which then takes the old one's place in one step with its owner, group, mode and extended
// attributes (through a link, the file it points to, and the link stays), so a stopped program never
// leaves half a file; where the file cannot be replaced so, the text is written into it. What stopped
// writes left beside it is removed (settings_store.cpp).
#pragma once

#include <string>

namespace zelmor {

// False with the reason ("cannot write PATH: ...") in `error` when the file could not be written.
bool WriteSettingsText(const std::string& path, const std::string& text, std::string& error);

}  // namespace zelmor
