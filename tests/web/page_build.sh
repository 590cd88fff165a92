#!/usr/bin/env bash
# Builds the web page (tools/web) once for the page's tests (web.page_*, tests/web/page_test.py, which play
# it in headless chromium), then runs the high-score file's reader cases in the page's build with node.
# The figures of size, load time and CPU come with
# `python3 tests/web/page_test.py ZELMOR build/web/site desktop --measure`.
set -eu
source=$2
"$source/tools/web"
# The page's build reads every high-score table as the native one does (tests/scores/reader_cases.h).
node "$source/build/web/zelmor_reader_cases.js" 2>/dev/null ||
  { echo "FAIL: the web build reads high-score files differently from the native build"; exit 1; }
