#!/usr/bin/env bash
# The layers stay apart (docs/layers.md): each folder of src/ includes only what its layer may see.
#   the emulated PC (platform/pc graphics dos fonts)  only itself; fonts/ only fonts/
#   media/          the Machine and what the monitor shows
#   host/           the PC's seams: the backend interface, the input and file taps, the keyboard, the
#                   clock, the console's set-up, the Machine, code page 437, the host's files, the endings
#   the backends (platform/headless sdl web)  their own folder, host/, media/ and the backend interface:
#                   pc/backend.h machine.h keyboard.h screen_render.h cp437.h console.h, dos/program_end.h
#   the game (shell gfx play scores timer)  itself and the PC's services: pc/console.h clock.h keyboard.h,
#                   graphics/graph.h, dos/program_end.h text_files.h; host/json.h for its state's dump
#   main.cpp        the game and host/program.h
# SDL is seen only in sdl/, the browser (emscripten) only in web/, libpng only in media/, and Windows' own
# headers only in the Windows halves of files (NAME_windows.cpp).
set -u
src="$2/src"
status=0

game='(shell|gfx|play|scores|timer)/'
interface='platform/(pc/(backend|machine|keyboard|screen_render|cp437|console)|dos/program_end)\.h'
services='platform/(pc/(console|clock|keyboard)|graphics/graph|dos/(program_end|text_files)|host/json)\.h'
seams='platform/(pc/(backend|input_tap|machine|keyboard|clock|console|cp437)|dos/(program_end|file_tap|host_files))\.h'

# What a file in folder $1 (relative to src/) may include of the project's own headers.
allowed() {
  case "$1" in
    platform/fonts*) echo '^platform/fonts/' ;;
    platform/pc* | platform/graphics* | platform/dos*) echo '^platform/(pc|graphics|dos|fonts)/' ;;
    platform/media*) echo '^(platform/media/|platform/pc/(machine|screen_render)\.h$)' ;;
    platform/host*) echo "^(platform/host/|$seams\$)" ;;
    platform/headless* | platform/sdl* | platform/web*)
      local own=${1#platform/}; own=${own%%/*}
      echo "^(platform/($own|host|media)/|$interface\$)" ;;
    shell* | gfx* | play* | scores* | timer*) echo "^($game|$services\$)" ;;
    .) echo "^($game|platform/host/program\.h$)" ;;  # main.cpp
    *) echo '^$' ;;
  esac
}

while IFS= read -r file; do
  rel=${file#"$src"/}
  dir=$(dirname "$rel")
  pattern=$(allowed "$dir")
  while IFS= read -r header; do
    if ! grep -qE "$pattern" <<<"$header"; then
      echo "$rel includes \"$header\", which its layer may not see"
      status=1
    fi
  done < <(sed -nE "s@^#include *\"((platform/|$game)[^\"]*)\".*@\1@p" "$file")
done < <(find "$src" -name '*.cpp' -o -name '*.h' | sort)

sdl=$(grep -rlE '#include *[<"](SDL2/)?SDL' "$src" | grep -v "^$src/platform/sdl/" || true)
if [ -n "$sdl" ]; then echo "SDL included outside src/platform/sdl:"; echo "$sdl"; status=1; fi
web=$(grep -rlE '#include *<emscripten' "$src" | grep -v "^$src/platform/web/" || true)
if [ -n "$web" ]; then echo "emscripten included outside src/platform/web:"; echo "$web"; status=1; fi
png=$(grep -rlE '#include *<png\.h>' "$src" | grep -v "^$src/platform/media/" || true)
if [ -n "$png" ]; then echo "libpng included outside src/platform/media:"; echo "$png"; status=1; fi
windows=$(grep -rlE '#include *<(windows|io|shlobj)\.h>' "$src" | grep -v '_windows\.cpp$' || true)
if [ -n "$windows" ]; then echo "Windows' headers included outside the Windows halves (NAME_windows.cpp):"; echo "$windows"; status=1; fi
if [ $status -eq 0 ]; then echo "layers are clean"; else echo "(docs/layers.md says which layer may include which)"; fi
exit $status
