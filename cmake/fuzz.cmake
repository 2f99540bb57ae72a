# Fuzz build (clang, -DFUZZING=ON): one libFuzzer target per reader of outside bytes,
# with AddressSanitizer and UndefinedBehaviorSanitizer. scripts/fuzz.sh builds and runs it.
find_package(ZLIB REQUIRED)

# Any sanitizer report ends the run, so that libFuzzer keeps the input.
set(SANITIZERS address,undefined)
set(FUZZ_COMPILE_OPTIONS -g -O1 -fno-omit-frame-pointer -fno-sanitize-recover=all)

add_library(portable_fuzz STATIC ${PORTABLE_SOURCES})
target_include_directories(portable_fuzz PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(portable_fuzz PUBLIC ZLIB::ZLIB)
target_compile_options(portable_fuzz PRIVATE -fsanitize=fuzzer-no-link,${SANITIZERS} ${FUZZ_COMPILE_OPTIONS})

foreach(reader package installer_names model_table inf_rewrite form_file)
  add_executable(fuzz_${reader} tests/fuzz/${reader}_fuzz.cpp)
  target_compile_options(fuzz_${reader} PRIVATE -fsanitize=fuzzer,${SANITIZERS} ${FUZZ_COMPILE_OPTIONS})
  target_link_options(fuzz_${reader} PRIVATE -fsanitize=fuzzer,${SANITIZERS})
  target_link_libraries(fuzz_${reader} PRIVATE portable_fuzz)
endforeach()
