# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix thread
# model, which Qt needs). Libraries built for Windows (Qt, QScintilla,
# GoogleTest) are looked for under JOV_WINDOWS_PREFIX and MinGW's own root;
# programs (moc and the other host tools) on the host.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

if(NOT JOV_WINDOWS_PREFIX AND DEFINED ENV{JOV_WINDOWS_PREFIX})
  set(JOV_WINDOWS_PREFIX "$ENV{JOV_WINDOWS_PREFIX}")
endif()
# try_compile projects get the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES JOV_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${JOV_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
