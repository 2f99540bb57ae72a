# The shipped build (-DSHIPPED_BUILD=ON) uses the win32 thread model: the programs start
# their threads through Win32 and use no C++ thread library, and the posix model would
# link winpthreads (32 KB) for the runtime's internal locks alone. The other builds use
# the -posix variants: the win32 model has no std::mutex, which GoogleTest needs.
if(SHIPPED_BUILD)
  set(MINGW_THREADS win32)
else()
  set(MINGW_THREADS posix)
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SHIPPED_BUILD)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-${MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-${MINGW_THREADS})
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
