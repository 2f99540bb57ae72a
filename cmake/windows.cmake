# Windows build (i686 ships, x86_64 runs the tests under wine64).
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(MANIFEST_ARCH amd64)
else()
  set(MANIFEST_ARCH x86)
endif()

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(GEN_DIR ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${GEN_DIR})

include(${CMAKE_SOURCE_DIR}/cmake/reproducible.cmake)
include(${CMAKE_SOURCE_DIR}/cmake/shipped.cmake)
include(${CMAKE_SOURCE_DIR}/package/package.cmake)

# Skin images and the icon, drawn by a generator from the image table.
set(SKIN_STAMP ${GEN_DIR}/skin/stamp)
add_custom_command(
  OUTPUT ${SKIN_STAMP}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/make_skin.py ${GEN_DIR}/skin
  COMMAND ${CMAKE_COMMAND} -E touch ${SKIN_STAMP}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_skin.py
  COMMENT "Drawing skin images")
add_custom_target(skin DEPENDS ${SKIN_STAMP})

configure_file(${CMAKE_SOURCE_DIR}/res/app.manifest.in ${GEN_DIR}/app.manifest @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/res/version.h.in ${GEN_DIR}/version.h @ONLY)

add_library(resources OBJECT res/app.rc)
set_source_files_properties(res/app.rc PROPERTIES OBJECT_DEPENDS
  "${SKIN_STAMP};${PACKAGE_FILE};${GEN_DIR}/app.manifest;${GEN_DIR}/version.h;${CMAKE_SOURCE_DIR}/res/version.rci")
target_include_directories(resources PRIVATE ${GEN_DIR} ${CMAKE_SOURCE_DIR}/res)
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -c 65001")
add_dependencies(resources skin package)

file(GLOB CORE_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/fw/*.cpp
  ${CMAKE_SOURCE_DIR}/app/*.cpp
  ${CMAKE_SOURCE_DIR}/payload/*.cpp
  ${CMAKE_SOURCE_DIR}/detect/*.cpp
  ${CMAKE_SOURCE_DIR}/install/*.cpp
  ${CMAKE_SOURCE_DIR}/ui/*.cpp)
list(REMOVE_ITEM CORE_SOURCES ${CMAKE_SOURCE_DIR}/app/main.cpp ${SHIPPED_PROGRAM_SOURCES})

include(${CMAKE_SOURCE_DIR}/cmake/delay_load.cmake)
add_library(setup_core STATIC ${CORE_SOURCES})
target_include_directories(setup_core PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/res ${GEN_DIR})
target_compile_definitions(setup_core PUBLIC UNICODE _UNICODE NOMINMAX _WIN32_WINNT=0x0601)
target_compile_options(setup_core PRIVATE -Wall -Wextra -Wno-unused-parameter -Wno-cast-function-type)
# zlib and the runtimes are linked statically so the program starts on a bare Windows.
target_link_libraries(setup_core PUBLIC
  /usr/${MINGW_TRIPLE}/lib/libz.a
  ${WINSPOOL_LIBRARIES} ${SETUPAPI_LIBRARIES} ${SHELL32_LIBRARIES} ${OLE32_LIBRARIES} oleaut32 uuid
  ${COMCTL32_LIBRARIES} gdi32 ${MSIMG32_LIBRARIES} ${GDIPLUS_LIBRARIES} advapi32 user32 kernel32)
set(STATIC_LINK -static -static-libgcc -static-libstdc++)

add_executable(LabelPrinterSetup WIN32 app/main.cpp $<TARGET_OBJECTS:resources>)
target_link_libraries(LabelPrinterSetup PRIVATE setup_core)
target_link_options(LabelPrinterSetup PRIVATE ${STATIC_LINK} -municode)
shipped_program(LabelPrinterSetup)

# The uninstaller the package carries as "Uninstaller.exe", of this build's architecture.
file(GLOB UNINSTALLER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/uninstaller/*.cpp)
list(REMOVE_ITEM UNINSTALLER_SOURCES ${CMAKE_SOURCE_DIR}/uninstaller/main.cpp)
add_library(uninstaller_core STATIC ${UNINSTALLER_SOURCES})
target_link_libraries(uninstaller_core PUBLIC setup_core)
target_compile_options(uninstaller_core PRIVATE -Wall -Wextra -Wno-unused-parameter -Wno-cast-function-type)
add_library(uninstaller_resources OBJECT uninstaller/uninstaller.rc)
set_source_files_properties(uninstaller/uninstaller.rc PROPERTIES OBJECT_DEPENDS
  "${SKIN_STAMP};${GEN_DIR}/app.manifest;${GEN_DIR}/version.h;${CMAKE_SOURCE_DIR}/res/version.rci;${CMAKE_SOURCE_DIR}/package/lang/strings.rci")
target_include_directories(uninstaller_resources PRIVATE ${GEN_DIR} ${CMAKE_SOURCE_DIR}/res ${CMAKE_SOURCE_DIR}/package/lang)
add_dependencies(uninstaller_resources skin)
add_executable(Uninstaller WIN32 uninstaller/main.cpp $<TARGET_OBJECTS:uninstaller_resources>)
target_link_libraries(Uninstaller PRIVATE uninstaller_core)
target_link_options(Uninstaller PRIVATE ${STATIC_LINK} -municode)
shipped_program(Uninstaller)
if(NOT SHIPPED_BUILD)
  # Small in every build, since every package carries it.
  target_compile_options(uninstaller_core PRIVATE -Os -ffunction-sections)
  target_link_options(Uninstaller PRIVATE -s -Wl,--gc-sections)
endif()

# The simulated USB printer: a library for the tests and the usbsim tool.
add_library(usbsim STATIC tools/usbsim/usb_sim.cpp)
target_include_directories(usbsim PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(usbsim PUBLIC NOMINMAX _WIN32_WINNT=0x0601)
target_link_libraries(usbsim PUBLIC advapi32)
add_executable(usbsim_tool tools/usbsim/main.cpp)
set_target_properties(usbsim_tool PROPERTIES OUTPUT_NAME usbsim)
target_link_libraries(usbsim_tool PRIVATE usbsim)
target_link_options(usbsim_tool PRIVATE ${STATIC_LINK})

# The program must start on a bare Windows: it may import system DLLs only.
add_test(NAME imports_only_system_dlls
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-imports.sh $<TARGET_FILE:LabelPrinterSetup> ${MINGW_TRIPLE}-objdump)
add_test(NAME uninstaller_imports_only_system_dlls
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-imports.sh $<TARGET_FILE:Uninstaller> ${MINGW_TRIPLE}-objdump)

# What an installation left behind, printed for people and tests.
add_executable(setupinfo tools/setupinfo/main.cpp)
target_link_libraries(setupinfo PRIVATE setup_core)
target_link_options(setupinfo PRIVATE ${STATIC_LINK} -municode)

# Windows-side tests: only the x86_64 build runs them (wine64).
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64" AND BUILD_TESTING_WINDOWS)
  # Each test runs in its own process scope: whatever it starts (Xvfb, wineserver, Wine
  # programs) is stopped and named when it ends, fails or times out. The scope's time
  # limit comes before CTest's, so that a hung test is stopped by its scope and reported;
  # should CTest kill the scope's runner all the same, the runner's guard stops the rest.
  set(SCOPE ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/scope.py run --timeout)
  set(WIN_TEST_SECONDS 300)
  set(E2E_TEST_SECONDS 600)
  set(CTEST_GRACE_SECONDS 30)
  math(EXPR WIN_TEST_TIMEOUT "${WIN_TEST_SECONDS} + ${CTEST_GRACE_SECONDS}")
  math(EXPR E2E_TEST_TIMEOUT "${E2E_TEST_SECONDS} + ${CTEST_GRACE_SECONDS}")
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SCOPE} ${WIN_TEST_SECONDS} -- ${CMAKE_SOURCE_DIR}/scripts/wine-test.sh)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  add_library(wintest_support STATIC tests/win/support/wine_fixture.cpp tests/win/support/wizard_harness.cpp)
  target_link_libraries(wintest_support PUBLIC setup_core gtest)
  target_include_directories(wintest_support PUBLIC ${CMAKE_SOURCE_DIR}/tests/win)
  target_link_libraries(wintest_support PUBLIC usbsim)

  file(GLOB WIN_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/win/*_test.cpp)
  foreach(src ${WIN_TESTS})
    get_filename_component(name ${src} NAME_WE)
    add_executable(win_${name} ${src} $<TARGET_OBJECTS:resources>)
    target_link_libraries(win_${name} PRIVATE wintest_support gtest_main)
    target_link_options(win_${name} PRIVATE ${STATIC_LINK})
    add_test(NAME win_${name} COMMAND win_${name})
    set_tests_properties(win_${name} PROPERTIES TIMEOUT ${WIN_TEST_TIMEOUT}
      ENVIRONMENT "WINE_TEMPLATE_PREFIX=${CMAKE_BINARY_DIR}/wine-template;SETUP_EXE=$<TARGET_FILE:LabelPrinterSetup>;ARTIFACT_DIR=${CMAKE_BINARY_DIR}/artifacts")
  endforeach()

  target_link_libraries(win_uninstaller_test PRIVATE uninstaller_core version)

  # The GUI program the console test starts: text output depends on the subsystem.
  add_executable(show_text_probe WIN32 tests/win/support/show_text_probe.cpp)
  target_link_libraries(show_text_probe PRIVATE setup_core)
  target_link_options(show_text_probe PRIVATE ${STATIC_LINK} -municode)
  add_dependencies(win_console_test show_text_probe)

  # Release tests build releases with scripts/release.sh from copies of the sources. A
  # build takes both cores: each runs alone.
  set(RELEASE_TEST_SECONDS 1200)
  math(EXPR RELEASE_TEST_TIMEOUT "${RELEASE_TEST_SECONDS} + ${CTEST_GRACE_SECONDS}")
  file(GLOB RELEASE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/release/*_test.py)
  foreach(src ${RELEASE_TESTS})
    get_filename_component(name ${src} NAME_WE)
    add_test(NAME release_${name} COMMAND ${SCOPE} ${RELEASE_TEST_SECONDS} -- ${Python3_EXECUTABLE} ${src})
    set_tests_properties(release_${name} PROPERTIES TIMEOUT ${RELEASE_TEST_TIMEOUT} RUN_SERIAL TRUE
      ENVIRONMENT "WINE_TEMPLATE_PREFIX=${CMAKE_BINARY_DIR}/wine-template;ARTIFACT_DIR=${CMAKE_BINARY_DIR}/artifacts")
  endforeach()

  # End-to-end tests drive the real program in a real window.
  file(GLOB E2E_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*_test.py)
  foreach(src ${E2E_TESTS})
    get_filename_component(name ${src} NAME_WE)
    add_test(NAME e2e_${name} COMMAND ${SCOPE} ${E2E_TEST_SECONDS} -- ${Python3_EXECUTABLE} ${src})
    set_tests_properties(e2e_${name} PROPERTIES TIMEOUT ${E2E_TEST_TIMEOUT}
      ENVIRONMENT "WINE_TEMPLATE_PREFIX=${CMAKE_BINARY_DIR}/wine-template;SETUP_EXE=$<TARGET_FILE:LabelPrinterSetup>;ARTIFACT_DIR=${CMAKE_BINARY_DIR}/artifacts;SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  endforeach()
endif()

include(${CMAKE_SOURCE_DIR}/bench/bench.cmake)
