# Native Linux build: the portable code, its unit tests and the package builder.
if(FUZZING)
  include(${CMAKE_SOURCE_DIR}/cmake/fuzz.cmake)
  return()
endif()

find_package(ZLIB REQUIRED)
find_package(GTest REQUIRED)

add_library(portable STATIC ${PORTABLE_SOURCES})
target_include_directories(portable PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(portable PUBLIC ZLIB::ZLIB)
target_compile_options(portable PRIVATE -Wall -Wextra)

add_executable(pkgbuild tools/pkgbuild.cpp)
target_link_libraries(pkgbuild PRIVATE ZLIB::ZLIB)

file(GLOB NATIVE_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/native/*.cpp)
add_executable(native_tests ${NATIVE_TEST_SOURCES})
target_link_libraries(native_tests PRIVATE portable GTest::gtest_main)
target_compile_definitions(native_tests PRIVATE
  PKGBUILD_PATH="$<TARGET_FILE:pkgbuild>"
  SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_test(NAME native_tests COMMAND native_tests)
