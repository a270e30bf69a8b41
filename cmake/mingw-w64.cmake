# The MinGW-w64 cross toolchain for TISH_MINGW_ARCH (i686 or x86_64), shared by the two
# toolchain files. The win32 thread model: nothing here starts a thread, and the posix
# model would link the whole winpthreads library into the program for the unwinder's
# once-flags (GoogleTest is built without its thread-safety parts, see CMakeLists.txt).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${TISH_MINGW_ARCH})
set(CMAKE_C_COMPILER ${TISH_MINGW_ARCH}-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER ${TISH_MINGW_ARCH}-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER ${TISH_MINGW_ARCH}-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TISH_MINGW_ARCH}-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# CTest runs the test programs under Wine. The scripts pass a launcher of their own
# (scripts/common.sh), which starts the loader that can run this build on this machine.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR wine)
endif()
