# Cross-builds a native 64-bit Windows program with MinGW-w64 (posix thread
# model, runtime linked in statically so quill.exe needs no DLLs beside it)
# and runs the built tests under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUILL_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUILL_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILL_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILL_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${QUILL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(QUILL_WINE NAMES wine wine64)
find_program(QUILL_BASH NAMES bash)
if(QUILL_WINE AND QUILL_BASH)
  # Through a wrapper that starts a program again when wine failed to start it.
  set(CMAKE_CROSSCOMPILING_EMULATOR
    ${QUILL_BASH} ${CMAKE_CURRENT_LIST_DIR}/run_under_wine.sh ${QUILL_WINE})
elseif(QUILL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILL_WINE})
endif()
