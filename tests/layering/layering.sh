#!/usr/bin/env bash
# The layers stay apart: only the window backend sees SDL, only the web page's backend sees the browser
# (emscripten), and the platform never includes game code.
set -u
src="$2/src"
status=0
sdl=$(grep -rlE '#include *[<"](SDL2/)?SDL' "$src" | grep -v "^$src/platform/sdl/" || true)
if [ -n "$sdl" ]; then echo "SDL included outside src/platform/sdl:"; echo "$sdl"; status=1; fi
web=$(grep -rlE '#include *<emscripten' "$src" | grep -v "^$src/platform/web/" || true)
if [ -n "$web" ]; then echo "emscripten included outside src/platform/web:"; echo "$web"; status=1; fi
game=$(grep -rlE '#include *"(shell|gfx|play|scores|timer)/' "$src/platform" || true)
if [ -n "$game" ]; then echo "platform code includes game code:"; echo "$game"; status=1; fi
[ $status -eq 0 ] && echo "layers are clean"
exit $status
