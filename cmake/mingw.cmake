# The MinGW-w64 cross toolchain for VELMORA_ARCH (i686 or x86_64), set by the
# architecture's toolchain file (mingw-<arch>.cmake) before it includes this.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${VELMORA_ARCH})
set(CMAKE_C_COMPILER ${VELMORA_ARCH}-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELMORA_ARCH}-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER ${VELMORA_ARCH}-w64-mingw32-windres)
set(CMAKE_LINKER ${VELMORA_ARCH}-w64-mingw32-ld)
set(CMAKE_FIND_ROOT_PATH /usr/${VELMORA_ARCH}-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
