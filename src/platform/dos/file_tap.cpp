/*
 * Gives callers the installed tap or a pass-through default, so they need no null check.
 */
#include "platform/dos/file_tap.h"

namespace zelmor {

namespace {

FileTap passThrough;
FileTap* installed = nullptr;

}  // namespace

FileTap& TheFileTap() { return installed != nullptr ? *installed : passThrough; }
// The tap is borrowed, not owned, so it must outlive its use here; nullptr brings passThrough
// back.
void InstallFileTap(FileTap* tap) { installed = tap; }

}  // namespace zelmor
