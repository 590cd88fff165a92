/*
 * Keeps a borrowed pointer to the installed tap, which must outlive its installation; null selects
 * one shared pass-through tap instead.
 */
#include "platform/pc/input_tap.h"

namespace zelmor {

namespace detail {
InputTap* installedTap = nullptr;
}  // namespace detail

namespace {
InputTap& PassThrough() {
  static InputTap tap;
  return tap;
}
}  // namespace

InputTap& TheInputTap() { return detail::installedTap != nullptr ? *detail::installedTap : PassThrough(); }
void InstallInputTap(InputTap* tap) { detail::installedTap = tap; }

}  // namespace zelmor
