// The window's command line.
#include "platform/sdl/window_options.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelmor {
namespace {

// Puts a program name in front as argv[0], so callers list only the options. The vector is a copy,
// but the strings are still the callers' literals, so the parser must not write through the cast
// pointers.
bool Parse(std::vector<const char*> args, WindowOptions& options, std::string& error) {
  args.insert(args.begin(), "zelmor");
  return ParseWindowOptions(static_cast<int>(args.size()), const_cast<char**>(args.data()), options, error);
}

TEST(WindowOptions, EveryOptionIsTaken) {
  WindowOptions o;
  std::string error;
  // The values differ from the defaults, so an option that was ignored would show: volume 0
  // against 50, and a seed at the top of the unsigned 32-bit range, which a signed int could not
  // hold.
  ASSERT_TRUE(Parse({"--scale", "3", "--fullscreen", "--square-pixels", "--integer-scale", "--mute", "--volume",
                     "0", "--seed", "4294967295", "--no-pause"},
                    o, error))
      << error;
  EXPECT_EQ(o.scale, 3);
  EXPECT_TRUE(o.fullscreen && o.shape.squarePixels && o.shape.integerScale && o.mute && o.noPause);
  EXPECT_EQ(o.volume, 0);
  EXPECT_TRUE(o.seedGiven);
  EXPECT_EQ(o.seed, 4294967295u);

  // Scale 0 stands for no scale asked; it cannot come from the command line, where "--scale 0" is
  // refused.
  WindowOptions defaults;
  ASSERT_TRUE(Parse({}, defaults, error));
  EXPECT_EQ(defaults.scale, 0);
  EXPECT_EQ(defaults.volume, 50);
  EXPECT_FALSE(defaults.seedGiven || defaults.fullscreen || defaults.mute || defaults.noPause);
}

TEST(WindowOptions, BadOptionsAreRefusedWithAReason) {
  // The argument at fault comes first in each case, because the check below looks for args[0] in
  // the message.
  const std::vector<std::vector<const char*>> cases = {
      {"--keys", "Esc"}, {"--scale"}, {"--scale", "0"}, {"--scale", "x"}, {"--volume", "101"},
      {"--volume", "-1"}, {"--seed", "-5"}, {"--seed", "12abc"}, {"extra"},
  };
  for (const auto& args : cases) {
    WindowOptions o;
    std::string error;
    EXPECT_FALSE(Parse(args, o, error)) << args[0];
    EXPECT_NE(error.find(args[0]), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace zelmor
