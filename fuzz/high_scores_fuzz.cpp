// The high-score file's reader on any bytes: it fills the table, or ends the program with run-time error
// 106 (a score that is not a number), as the run-time does; nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/pc/machine.h"
#include "platform/dos/program_end.h"
#include "scores/high_scores.h"

namespace {
constexpr int kInvalidNumericFormat = 106;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zelmor::HighScoreList table{};
  try {
    zelmor::ParseHighScores(std::span<const uint8_t>(data, size), table);
  } catch (const zelmor::ProgramEnd& end) {
    if (end.reason != zelmor::EndReason::Halt || end.exitCode != kInvalidNumericFormat) std::abort();
    zelmor::ResetMachine();
    return 0;
  }
  for (int i = 1; i <= zelmor::TableSize; ++i) {
    if (table[i].name.view().size() > 255) std::abort();
  }
  return 0;
}
