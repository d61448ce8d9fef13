# Cross-builds the Windows programs with mingw-w64 (posix threads, so std::mutex exists) and runs
# the cross-built tests with Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUAZO_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUAZO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUAZO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${QUAZO_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUAZO_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs ship alone: no libgcc, libstdc++ or winpthread DLL beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(QUAZO_WINE wine)
if(QUAZO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUAZO_WINE})
endif()
