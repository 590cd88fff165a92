#!/usr/bin/env bash
# Games shared as links, in headless chromium beside the native program (tests/web/share_links_test.py).
# Builds the page first (tools/web; the page's other test finds it built).
set -eu
zelmor=$1
source=$2
"$source/tools/web" >/dev/null
exec python3 "$source/tests/web/share_links_test.py" "$zelmor" "$source/build/web/site"
