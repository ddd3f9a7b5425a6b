# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix thread
# flavour, so std::thread and std::mutex work). Libraries and headers come only
# from the mingw root and the prefixes given in CMAKE_FIND_ROOT_PATH, never
# from the build machine; programs run on the build machine.
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DCMAKE_FIND_ROOT_PATH=<prefix> -DCMAKE_PREFIX_PATH=<prefix> ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TIRROW_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TIRROW_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TIRROW_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TIRROW_MINGW}-windres)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${TIRROW_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
