# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix thread flavour, so
# std::thread works). Used for the game and for the libraries scripts/windows.sh builds for it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZEPHLIT_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZEPHLIT_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZEPHLIT_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${ZEPHLIT_MINGW_HOST}-windres)

# Headers and libraries come only from the MinGW-w64 sysroot and the Windows prefix the script
# builds, never from the Linux system or the Linux build's .deps/prefix; programs run on the host.
get_filename_component(ZEPHLIT_WINDOWS_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../../.deps/prefix-windows" ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH /usr/${ZEPHLIT_MINGW_HOST} ${ZEPHLIT_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
