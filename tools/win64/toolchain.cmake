# Cross-building for 64-bit Windows with Debian's mingw-w64, in its posix-thread variant: the default
# variant has no std::thread or std::mutex, which the window backend uses.
#   cmake -DCMAKE_TOOLCHAIN_FILE=tools/win64/toolchain.cmake -DZELMOR_WIN64_LIBS=<prefix> ...
# ZELMOR_WIN64_LIBS is where tools/win64/libraries.sh installed SDL2, libpng, zlib and GoogleTest.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_AR x86_64-w64-mingw32-ar CACHE FILEPATH "")
set(CMAKE_RANLIB x86_64-w64-mingw32-ranlib CACHE FILEPATH "")

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZELMOR_WIN64_LIBS)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${ZELMOR_WIN64_LIBS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config reads the Windows libraries' .pc files only, never the machine's own.
if(ZELMOR_WIN64_LIBS)
  set(ENV{PKG_CONFIG_LIBDIR} ${ZELMOR_WIN64_LIBS}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()

# The C and C++ runtimes and the threads library linked in, so the program needs no DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
