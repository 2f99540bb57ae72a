# Reproducible Windows builds: the same sources give the same bytes in any folder and at
# any time, so that a published program can be rebuilt and compared.

# Build paths become fixed names in debug information and wherever the compiler writes a
# file name. GCC tries the maps last to first: the build folder's map wins for generated
# files when the build folder lies inside the sources.
set(SOURCE_PREFIX_MAP -ffile-prefix-map=${CMAKE_SOURCE_DIR}=/source)
set(BUILD_PREFIX_MAP -ffile-prefix-map=${CMAKE_BINARY_DIR}=/build)
set(PREFIX_MAPS ${SOURCE_PREFIX_MAP} ${BUILD_PREFIX_MAP})
add_compile_options(${PREFIX_MAPS})
# Link-time optimisation compiles again at link, in the build folder.
add_link_options(${PREFIX_MAPS})
# windres hands its script to the C preprocessor.
set(RC_PREFIX_MAPS --preprocessor-arg=${SOURCE_PREFIX_MAP} --preprocessor-arg=${BUILD_PREFIX_MAP})
list(JOIN RC_PREFIX_MAPS " " rc_maps)
string(APPEND CMAKE_RC_FLAGS " ${rc_maps}")

# No time stamps: the linker leaves the PE header's TimeDateStamp at 0, and objcopy, which
# would stamp its output with the current time, is told the same through SOURCE_DATE_EPOCH.
set(NO_TIMESTAMP -Wl,--no-insert-timestamp)
add_link_options(${NO_TIMESTAMP})
set(OBJCOPY ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
# ld would derive each DLL's preferred load address from the path it writes the DLL to;
# DLLs take the fixed default instead (Windows moves them anywhere all the same).
set(DLL_FIXED_BASE -Wl,--disable-auto-image-base)

# Archives without member time stamps, owners or modes, whatever the binutils' default.
# (The _IPO rules make the archives of link-time optimised objects.)
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_FINISH "<CMAKE_RANLIB> -D <TARGET>")
  set(CMAKE_${lang}_ARCHIVE_CREATE_IPO "${CMAKE_${lang}_COMPILER_AR} qcD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND_IPO "${CMAKE_${lang}_COMPILER_AR} qD <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_FINISH_IPO "${CMAKE_${lang}_COMPILER_RANLIB} -D <TARGET>")
endforeach()
