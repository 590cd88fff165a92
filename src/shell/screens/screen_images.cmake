# The five text pictures: src/shell/screens/*.screen hold each one's character and attribute layers as
# text; tools/make_screens.py checks them and turns them into the 4006-byte images at build time.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
file(GLOB SCREEN_LAYERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/shell/screens/*.screen)
set(SCREEN_IMAGES_CPP ${CMAKE_BINARY_DIR}/generated/screen_images.cpp)
add_custom_command(OUTPUT ${SCREEN_IMAGES_CPP}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/make_screens.py --cpp ${SCREEN_IMAGES_CPP} ${SCREEN_LAYERS}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_screens.py ${SCREEN_LAYERS}
  COMMENT "Building the text pictures from their layers" VERBATIM)
