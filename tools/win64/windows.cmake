# The Windows build (cross-built by tools/windows with tools/win64/toolchain.cmake): SDL2 as the static
# library tools/win64/libraries.sh made, the program as a Windows program with its icon and manifest,
# and the tests run under the emulator given as CMAKE_CROSSCOMPILING_EMULATOR (tools/windows: wine).

# The tests run under wine, each run in the wine prefix its caller gave (tools/win64/wine-run); their
# names are listed when ctest starts, not at build time, so the build needs no wine.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tools/win64/wine-run)
endif()
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

enable_language(RC)
find_package(SDL2 REQUIRED CONFIG)
# SDL's own main is not wanted: main.cpp is the program's entry on Windows too.
add_library(zelmor_sdl2 ALIAS SDL2::SDL2-static)

# Icon and manifest: the resource script is compiled with the icon made from the desktop icon.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(IMAGEMAGICK_CONVERT convert REQUIRED)
set(ZELMOR_ICON ${CMAKE_BINARY_DIR}/generated/zelmor.ico)
set(ZELMOR_ICON_SIZES 16 24 32 48 64 256)
set(icon_pngs)
foreach(size ${ZELMOR_ICON_SIZES})
  list(APPEND icon_pngs ${CMAKE_BINARY_DIR}/generated/icon-${size}.png)
endforeach()
add_custom_command(OUTPUT ${ZELMOR_ICON}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${CMAKE_COMMAND} -DRSVG=${RSVG_CONVERT} -DSVG=${CMAKE_SOURCE_DIR}/data/zelmor.svg
          -DOUT=${CMAKE_BINARY_DIR}/generated "-DSIZES=${ZELMOR_ICON_SIZES}"
          -P ${CMAKE_SOURCE_DIR}/tools/win64/icon_sizes.cmake
  COMMAND ${IMAGEMAGICK_CONVERT} ${icon_pngs} ${ZELMOR_ICON}
  DEPENDS ${CMAKE_SOURCE_DIR}/data/zelmor.svg ${CMAKE_SOURCE_DIR}/tools/win64/icon_sizes.cmake
  COMMENT "Making the program's icon from the desktop icon" VERBATIM)

# Every other program (the tests, the soak) carries the manifest too, so it opens names as the game does.
function(zelmor_windows_manifests)
  get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  file(WRITE ${CMAKE_BINARY_DIR}/generated/manifest.rc
       "1 24 \"${CMAKE_SOURCE_DIR}/data/windows/zelmor.manifest\"\n")
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE" AND NOT target STREQUAL "zelmor")
      target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated/manifest.rc)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zelmor_windows_manifests)

function(zelmor_windows_program target)
  configure_file(${CMAKE_SOURCE_DIR}/data/windows/zelmor.rc.in ${CMAKE_BINARY_DIR}/generated/zelmor.rc @ONLY)
  set_source_files_properties(${CMAKE_BINARY_DIR}/generated/zelmor.rc PROPERTIES OBJECT_DEPENDS
    "${ZELMOR_ICON};${CMAKE_SOURCE_DIR}/data/windows/zelmor.manifest")
  target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/generated/zelmor.rc ${ZELMOR_ICON})
  # A window program: started from the desktop it opens no console of its own.
  target_link_options(${target} PRIVATE -mwindows)
endfunction()

# GCC 12 warns of an overlapping copy inside std::string's operator+ that cannot happen (GCC bug 105651).
add_compile_options(-Wno-restrict)

# The programs as the test scripts run them: build/.../wine-bin/zelmor runs zelmor.exe under wine, so a
# script given it (and zelmor_soak beside it) runs unchanged.
foreach(program zelmor zelmor_soak)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/wine-bin/${program}
       CONTENT "#!/bin/sh\nexec '${CMAKE_CROSSCOMPILING_EMULATOR}' '${CMAKE_BINARY_DIR}/${program}.exe' \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
set(ZELMOR_TEST_PROGRAM ${CMAKE_BINARY_DIR}/wine-bin/zelmor)
# The test scripts: the parts Windows lacks are left out, and each X display's windows get a wine prefix
# of their own (tools/win64/wine-run).
set(ZELMOR_TEST_ENVIRONMENT ZELMOR_TEST_HOST=windows ZELMOR_WINE_PREFIX_PER_DISPLAY=1)

# The test scripts that concern the Linux program alone, each with the reason it does not run here.
set(ZELMOR_NOT_ON_WINDOWS_package.install
    "it installs the Linux program with cmake --install; the Windows program is packed as a zip")
set(ZELMOR_NOT_ON_WINDOWS_scores.read_only_mount "it plays a read-only mount, which is Linux's (unshare -m)")
set(ZELMOR_NOT_ON_WINDOWS_scores.shared_folders
    "it plays Linux's access control lists, extended attributes, bind mounts and tmpfs, as another user")
set(ZELMOR_NOT_ON_WINDOWS_replay.record_refusals "it records onto a FIFO and a full tmpfs, which are Linux's")
set(ZELMOR_NOT_ON_WINDOWS_web.page_build "it builds and plays the web page, which is the same on every system")
set(ZELMOR_NOT_ON_WINDOWS_web.share_links "it builds and plays the web page, which is the same on every system")
set(ZELMOR_NOT_ON_WINDOWS_replay.window_recording
    "it stops the window with SIGTERM, which Windows does not have (under wine the signal ends the program at once)")
set(ZELMOR_NOT_ON_WINDOWS_window.pause_xvfb
    "it stops the window with SIGTERM, which Windows does not have (under wine the signal ends the program at once)")
set(ZELMOR_NOT_ON_WINDOWS_window.data_folder_xvfb
    "it checks the XDG folders of Linux; tools/windows test checks the Windows data folder, %APPDATA%\\zelmor")
set(ZELMOR_NOT_ON_WINDOWS_window.player_feedback_xvfb
    "it keeps the table in the XDG folders of Linux and reads them in the title's note; on Windows they are %APPDATA%\\zelmor")
set(ZELMOR_NOT_ON_WINDOWS_window.settings_xvfb
    "it looks for zelmor.conf in the XDG folders of Linux; on Windows it is in %APPDATA%\\zelmor")
set(ZELMOR_NOT_ON_WINDOWS_window.window_fit_xvfb
    "under wine the window takes the size of the screen wine's desktop first met, not of each new display")
set(ZELMOR_NOT_ON_WINDOWS_window.pc_pause_xvfb
    "it moves the focus between windows with xdotool, which wine's windows under Xvfb do not report")
set(ZELMOR_NOT_ON_WINDOWS_window.key_repeat_xvfb
    "it stops the window with SIGTERM, which Windows does not have (under wine the signal ends the program at once)")
