// The high-score file's reader cases in the web page's build, run with node (tests/web/page_build.sh): each case
// must give the table, or the run-time error, that the native tests expect of it.
#include <cstdio>

#include "platform/pc/machine.h"
#include "reader_cases.h"

int main() {
  using namespace zelmor;
  ResetMachine();
  std::size_t failures = 0;
  const std::vector<reader_cases::Case> cases = reader_cases::Cases();
  for (const reader_cases::Case& c : cases) {
    const reader_cases::Case got = reader_cases::Read(c);
    if (got.exitCode == c.exitCode && got.table == c.table) continue;
    ++failures;
    std::printf("FAIL: %s: exit code %d (expected %d)", c.what.c_str(), got.exitCode, c.exitCode);
    for (const reader_cases::Entry& e : got.table) std::printf(" {%s, %.17g}", e.name.c_str(), e.score);
    std::printf("\n");
  }
  std::printf("the web build reads %zu of %zu reader cases as the native build does\n", cases.size() - failures,
              cases.size());
  return failures == 0 ? 0 : 1;
}
