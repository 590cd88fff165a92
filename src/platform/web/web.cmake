# The web build (emcmake; tools/web builds it): the same game, PC and host (their targets are made in
# CMakeLists.txt), with the page's backend instead of the window and the headless dumps, compiled to
# WebAssembly. It makes a self-contained folder, site/, with index.html, its script, zelmor.js and
# zelmor.wasm.
#
# The program waits in loops of its own (Delay, KeyPressed, ReadKey), so it gives the browser its thread
# back inside those waits through Asyncify; Halt unwinds by a C++ exception, so exceptions are on.

# Of media/ the page needs only the speaker's synth (the window's softened square wave); it writes no
# picture files.
add_library(zelmor_media STATIC src/platform/media/speaker_synth.cpp)
target_link_libraries(zelmor_media PUBLIC zelmor_pc)

file(GLOB WEB_SOURCES CONFIGURE_DEPENDS src/platform/web/*.cpp src/platform/web/browser/*.cpp)

set(WEB_SITE ${CMAKE_BINARY_DIR}/site)
set(WEB_PAGE_DIR ${CMAKE_SOURCE_DIR}/src/platform/web/page)
add_executable(zelmor_web src/main.cpp ${WEB_SOURCES})
target_link_libraries(zelmor_web PRIVATE zelmor_game zelmor_host zelmor_media)
set_target_properties(zelmor_web PROPERTIES OUTPUT_NAME zelmor SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${WEB_SITE})
target_link_options(zelmor_web PRIVATE
  -fexceptions
  -sASYNCIFY -sASYNCIFY_IMPORTS=[zelmor_page_sleep] -sASYNCIFY_STACK_SIZE=65536
  -sENVIRONMENT=web -sINITIAL_MEMORY=33554432 -sALLOW_MEMORY_GROWTH
  -sFORCE_FILESYSTEM -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=[callMain,UTF8ToString,stringToUTF8]
  --pre-js ${WEB_PAGE_DIR}/zelmor-storage.pre.js)
set_property(TARGET zelmor_web APPEND PROPERTY LINK_DEPENDS ${WEB_PAGE_DIR}/zelmor-storage.pre.js)

# The page itself goes beside the program, with what keeps it for playing offline: its manifest, the
# service worker, and the desktop icon, drawn at the sizes a phone's home screen asks for.
set(WEB_PAGE_FILES index.html zelmor-page.js zelmor-share.js zelmor-offline.js manifest.webmanifest)
set(WEB_PAGE_COPIES)
foreach(name ${WEB_PAGE_FILES})
  add_custom_command(OUTPUT ${WEB_SITE}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${WEB_PAGE_DIR}/${name} ${WEB_SITE}/${name}
    DEPENDS ${WEB_PAGE_DIR}/${name} VERBATIM)
  list(APPEND WEB_PAGE_COPIES ${WEB_SITE}/${name})
endforeach()
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(WEB_ICON ${CMAKE_SOURCE_DIR}/data/zelmor.svg)
add_custom_command(OUTPUT ${WEB_SITE}/zelmor.svg
  COMMAND ${CMAKE_COMMAND} -E copy ${WEB_ICON} ${WEB_SITE}/zelmor.svg DEPENDS ${WEB_ICON} VERBATIM)
list(APPEND WEB_PAGE_COPIES ${WEB_SITE}/zelmor.svg)
foreach(size 192 512)
  add_custom_command(OUTPUT ${WEB_SITE}/zelmor-${size}.png
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${WEB_SITE}/zelmor-${size}.png ${WEB_ICON}
    DEPENDS ${WEB_ICON} VERBATIM)
  list(APPEND WEB_PAGE_COPIES ${WEB_SITE}/zelmor-${size}.png)
endforeach()
add_custom_target(zelmor_page ALL DEPENDS ${WEB_PAGE_COPIES})

# The high-score file's reader cases (tests/scores/reader_cases.h) in this build, run with node by the
# page's test: the page reads every table as the native build does.
add_executable(zelmor_reader_cases tests/web/wasm/reader_cases.cpp)
target_link_libraries(zelmor_reader_cases PRIVATE zelmor_game)
target_include_directories(zelmor_reader_cases PRIVATE tests/scores)
target_link_options(zelmor_reader_cases PRIVATE -fexceptions -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH -sSINGLE_FILE)
set_target_properties(zelmor_reader_cases PROPERTIES SUFFIX .js)
