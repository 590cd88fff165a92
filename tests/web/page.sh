#!/usr/bin/env bash
# The web page in headless chromium, played with real key events and compared with headless runs
# (tests/web/page_test.py), after the high-score file's reader cases in the page's build, run with node.
# Builds the page first (tools/web); the figures of size, load time and CPU come with
# `python3 tests/web/page_test.py ZELMOR build/web/site --measure`.
set -eu
zelmor=$1
source=$2
"$source/tools/web"
# The page's build reads every high-score table as the native one does (tests/scores/reader_cases.h).
node "$source/build/web/zelmor_reader_cases.js" 2>/dev/null ||
  { echo "FAIL: the web build reads high-score files differently from the native build"; exit 1; }
exec python3 "$source/tests/web/page_test.py" "$zelmor" "$source/build/web/site"
