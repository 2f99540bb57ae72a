# The installation package: stand-in modules for both architectures, language modules,
# the text files of package/files, packed by the package builder into one file that
# the program embeds as resource "INSTALL" 142.
set(PKG_STAGE ${CMAKE_BINARY_DIR}/package/stage)
set(PKG_BUILD ${CMAKE_BINARY_DIR}/package/build)
set(PACKAGE_FILE ${CMAKE_BINARY_DIR}/package/install.pkg)
file(MAKE_DIRECTORY ${PKG_STAGE} ${PKG_BUILD})
set(HOST_CXX c++ CACHE STRING "Compiler for build-time tools that run on this machine")

set(PKG_SRC ${CMAKE_SOURCE_DIR}/package)
set(PKG_OUTPUTS)

# The package builder runs on the build machine.
set(PKGBUILD ${PKG_BUILD}/pkgbuild)
add_custom_command(OUTPUT ${PKGBUILD}
  COMMAND ${HOST_CXX} -O2 -std=c++17 -o ${PKGBUILD} ${CMAKE_SOURCE_DIR}/tools/pkgbuild.cpp -lz
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/pkgbuild.cpp
  COMMENT "Building the package builder")

# name: entry name; src: C source; arch: i686 or x86_64; kind: dll or exe
function(package_module name src arch kind)
  set(out ${PKG_STAGE}/${name})
  if(kind STREQUAL "exe")
    set(flags -mwindows)
  else()
    set(flags -shared ${DLL_FIXED_BASE})
  endif()
  add_custom_command(OUTPUT ${out}
    COMMAND ${arch}-w64-mingw32-gcc-posix -O2 -s ${flags} -static-libgcc ${PREFIX_MAPS} ${NO_TIMESTAMP}
            -o ${out} ${PKG_SRC}/standins/${src}
    DEPENDS ${PKG_SRC}/standins/${src}
    COMMENT "Package module ${name}")
  set(PKG_OUTPUTS ${PKG_OUTPUTS} ${out} PARENT_SCOPE)
endfunction()

# name: entry name; rc: resource script under package/lang; arch as above
function(package_language_module name rc arch)
  set(out ${PKG_STAGE}/${name})
  set(obj ${PKG_BUILD}/${name}.res.o)
  add_custom_command(OUTPUT ${out}
    COMMAND ${arch}-w64-mingw32-windres -c 65001 ${RC_PREFIX_MAPS} -I ${CMAKE_SOURCE_DIR}/res ${PKG_SRC}/lang/${rc} -o ${obj}
    COMMAND ${arch}-w64-mingw32-gcc-posix -shared -nostdlib -Wl,-e,0 -s ${NO_TIMESTAMP} ${DLL_FIXED_BASE} -o ${out} ${obj}
    DEPENDS ${PKG_SRC}/lang/${rc} ${PKG_SRC}/lang/strings.rci
    COMMENT "Language module ${name}")
  set(PKG_OUTPUTS ${PKG_OUTPUTS} ${out} PARENT_SCOPE)
endfunction()

foreach(pair "i686;" "x86_64;.x64")
  list(GET pair 0 arch)
  list(GET pair 1 suffix)
  package_module(plotter.dll${suffix} plotter.c ${arch} dll)
  package_module(plotui.dll${suffix} plotui.c ${arch} dll)
  package_module(Image.dll${suffix} image.c ${arch} dll)
  package_module(BrevikPrinterMon.dll${suffix} monitor.c ${arch} dll)
  package_module(BrevikPrinterMonUI.dll${suffix} monitor_ui.c ${arch} dll)
  package_language_module(CHISMPL.DLL${suffix} chismpl.rc ${arch})
  package_language_module(CHITRAD.DLL${suffix} chitrad.rc ${arch})
  package_language_module(ENGLISH.DLL${suffix} english.rc ${arch})
endforeach()
# The uninstaller is built from the project's sources by this build, for its architecture.
# A signed release (CODE_SIGNING, set by scripts/release.sh --sign) signs it before it is
# packed, so that it is signed where it lands on the user's disk. The setting is a file
# the copy depends on, so that changing it copies and signs afresh.
option(CODE_SIGNING "Sign the packed uninstaller with scripts/sign.sh" OFF)
set(SIGN_UNINSTALLER)
if(CODE_SIGNING)
  set(SIGN_UNINSTALLER COMMAND ${CMAKE_SOURCE_DIR}/scripts/sign.sh ${PKG_STAGE}/Uninstaller.exe)
endif()
file(CONFIGURE OUTPUT ${PKG_BUILD}/code_signing.txt CONTENT "CODE_SIGNING=${CODE_SIGNING}\n")
add_custom_command(OUTPUT ${PKG_STAGE}/Uninstaller.exe
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Uninstaller> ${PKG_STAGE}/Uninstaller.exe
  ${SIGN_UNINSTALLER}
  DEPENDS Uninstaller ${PKG_BUILD}/code_signing.txt
  COMMENT "Package module Uninstaller.exe")
list(APPEND PKG_OUTPUTS ${PKG_STAGE}/Uninstaller.exe)

file(GLOB PKG_FILES CONFIGURE_DEPENDS ${PKG_SRC}/files/*)
foreach(f ${PKG_FILES})
  get_filename_component(fname "${f}" NAME)
  add_custom_command(OUTPUT "${PKG_STAGE}/${fname}"
    COMMAND ${CMAKE_COMMAND} -E copy "${f}" "${PKG_STAGE}/${fname}"
    DEPENDS "${f}")
  list(APPEND PKG_OUTPUTS "${PKG_STAGE}/${fname}")
endforeach()

add_custom_command(OUTPUT ${PACKAGE_FILE}
  COMMAND ${PKGBUILD} ${PKG_STAGE} ${PACKAGE_FILE}
  DEPENDS ${PKGBUILD} ${PKG_OUTPUTS}
  COMMENT "Packing the installation package")
add_custom_target(package DEPENDS ${PACKAGE_FILE})
