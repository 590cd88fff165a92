// The figures of a bot game, counted at the game procedures the link wraps (bot_counts.cpp): per level
// the cuts closed and lost, the virtual time and the lives at its end.
#pragma once

#include <cstdint>
#include <string>

namespace zelmor::bot {

void ResetCounts();
// The game ended at `micros` of virtual time.
void FinishCounts(int64_t micros);
// The game's figures as one line of JSON.
std::string CountsJson(int64_t seed, int speed, const char* end, int exitCode, int64_t micros);

}  // namespace zelmor::bot
