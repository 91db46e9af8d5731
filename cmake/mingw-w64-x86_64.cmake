# Cross-compiles for 64-bit Windows with Debian's mingw-w64. The -posix compilers: their C++
# run-time has std::thread and std::mutex (the win32-thread ones lack them in GCC 12).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(toolchain_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${toolchain_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${toolchain_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${toolchain_prefix}-windres)
# The binary tools by name: CMake cannot tell their prefix from the -posix compiler names.
find_program(CMAKE_AR ${toolchain_prefix}-ar REQUIRED)
find_program(CMAKE_RANLIB ${toolchain_prefix}-ranlib REQUIRED)
find_program(CMAKE_STRIP ${toolchain_prefix}-strip REQUIRED)
find_program(CMAKE_OBJDUMP ${toolchain_prefix}-objdump REQUIRED)
set(CMAKE_FIND_ROOT_PATH /usr/${toolchain_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
