# The web build (emcmake; tools/web builds it): the same game and platform, with the page's backend
# instead of the window and the headless dumps, compiled to WebAssembly. It makes a self-contained folder,
# site/, with index.html, its script, zelmor.js and zelmor.wasm.
#
# The program waits in loops of its own (Delay, KeyPressed, ReadKey), so it gives the browser its thread
# back inside those waits through Asyncify; Halt unwinds by a C++ exception, so exceptions are on.

file(GLOB WEB_PLATFORM_SOURCES CONFIGURE_DEPENDS
  src/platform/pc/*.cpp src/platform/graphics/*.cpp src/platform/dos/*.cpp src/platform/host/*.cpp
  src/platform/fonts/*.cpp src/platform/web/*.cpp src/platform/web/browser/*.cpp)
list(APPEND WEB_PLATFORM_SOURCES
  src/platform/media/speaker_synth.cpp)  # the window's softened square wave
file(GLOB WEB_GAME_SOURCES CONFIGURE_DEPENDS
  src/shell/*.cpp src/shell/screens/*.cpp src/gfx/*.cpp src/play/*.cpp src/scores/*.cpp src/timer/*.cpp)

include(src/shell/screens/screen_images.cmake)

set(WEB_SITE ${CMAKE_BINARY_DIR}/site)
set(WEB_PAGE_DIR ${CMAKE_SOURCE_DIR}/src/platform/web/page)
add_executable(zelmor_web src/main.cpp ${WEB_PLATFORM_SOURCES} ${WEB_GAME_SOURCES} ${SCREEN_IMAGES_CPP})
target_include_directories(zelmor_web PRIVATE src)
target_compile_options(zelmor_web PRIVATE -fexceptions)
set_target_properties(zelmor_web PROPERTIES OUTPUT_NAME zelmor SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${WEB_SITE})
target_link_options(zelmor_web PRIVATE
  -fexceptions
  -sASYNCIFY -sASYNCIFY_IMPORTS=[zelmor_page_sleep] -sASYNCIFY_STACK_SIZE=65536
  -sENVIRONMENT=web -sINITIAL_MEMORY=33554432 -sALLOW_MEMORY_GROWTH
  -sFORCE_FILESYSTEM -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=[callMain,UTF8ToString,stringToUTF8]
  --pre-js ${WEB_PAGE_DIR}/zelmor-storage.pre.js)
set_property(TARGET zelmor_web APPEND PROPERTY LINK_DEPENDS ${WEB_PAGE_DIR}/zelmor-storage.pre.js)

# The page itself goes beside the program.
set(WEB_PAGE_FILES index.html zelmor-page.js)
set(WEB_PAGE_COPIES)
foreach(name ${WEB_PAGE_FILES})
  add_custom_command(OUTPUT ${WEB_SITE}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${WEB_PAGE_DIR}/${name} ${WEB_SITE}/${name}
    DEPENDS ${WEB_PAGE_DIR}/${name} VERBATIM)
  list(APPEND WEB_PAGE_COPIES ${WEB_SITE}/${name})
endforeach()
add_custom_target(zelmor_page ALL DEPENDS ${WEB_PAGE_COPIES})
