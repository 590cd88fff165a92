// The five text pictures of the game, each stored as the PC kept a text screen on disk: a 6-byte header
// (columns 80, rows 25, byte count 4000, little-endian) and then the 4000 bytes of the colour text memory
// -- character, attribute for each cell, row 1 first.
#pragma once

#include <cstdint>

namespace zelmor {

constexpr int kTextScreenImageBytes = 4006;
constexpr int kTextScreenHeaderBytes = 6;

struct TextScreenImage {
  uint8_t bytes[kTextScreenImageBytes];
  const uint8_t* cells() const { return bytes + kTextScreenHeaderBytes; }
};

extern const TextScreenImage TitleImage;
extern const TextScreenImage SignInImage;
extern const TextScreenImage RulesImage;
extern const TextScreenImage FarewellImage;
extern const TextScreenImage HighScoreImage;

}  // namespace zelmor
