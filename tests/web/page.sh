#!/usr/bin/env bash
# The web page in headless chromium, played with real key events and compared with headless runs
# (tests/web/page_test.py). Builds the page first (tools/web); the figures of size, load time and CPU come with
# `python3 tests/web/page_test.py ZELMOR build/web/site --measure`.
set -eu
zelmor=$1
source=$2
"$source/tools/web"
exec python3 "$source/tests/web/page_test.py" "$zelmor" "$source/build/web/site"
