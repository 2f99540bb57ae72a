# The benchmark and the start-up timing's bare window program, built with the 64-bit
# build so that they never fall behind the code they measure.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  add_executable(bench bench/bench.cpp $<TARGET_OBJECTS:resources>)
  target_link_libraries(bench PRIVATE setup_core usbsim)
  target_compile_options(bench PRIVATE -Wall -Wextra -Wno-unused-parameter -Wno-cast-function-type)
  target_link_options(bench PRIVATE ${STATIC_LINK})

  add_executable(bare_window WIN32 bench/bare_window.cpp)
  target_compile_definitions(bare_window PRIVATE UNICODE _UNICODE)
  target_link_options(bare_window PRIVATE ${STATIC_LINK} -municode)
  add_executable(gdiplus_window WIN32 bench/bare_window.cpp)
  target_compile_definitions(gdiplus_window PRIVATE UNICODE _UNICODE WITH_GDIPLUS)
  target_link_libraries(gdiplus_window PRIVATE gdiplus ole32)
  target_link_options(gdiplus_window PRIVATE ${STATIC_LINK} -municode)

  if(BUILD_TESTING_WINDOWS)
    # One repetition of every measure on a small generated package: the figures are
    # not judged, only that the benchmark still runs to its end.
    add_test(NAME bench_smoke COMMAND ${SCOPE} ${WIN_TEST_SECONDS} --
      ${CMAKE_SOURCE_DIR}/scripts/bench.sh --smoke --build ${CMAKE_BINARY_DIR} --out ${CMAKE_BINARY_DIR}/bench-smoke)
    set_tests_properties(bench_smoke PROPERTIES TIMEOUT ${WIN_TEST_TIMEOUT}
      ENVIRONMENT "WINE_TEMPLATE_PREFIX=${CMAKE_BINARY_DIR}/wine-template;PKGBUILD=${PKGBUILD}")
  endif()
endif()
