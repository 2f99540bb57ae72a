# The shipped build (-DSHIPPED_BUILD=ON): the programs as they are published, built for
# size. The toolchain file picks the win32 thread model for it.
#
# -Os with link-time optimisation, each function in a section of its own and unused
# sections dropped at link. Not -fdata-sections: this GCC puts zero-filled variables in
# sections of their own under .data, so the tables would take their size in the file.
# The 32-bit unwind tables keep every function of a linked object alive, so the dropping
# saves less than it could (mostly the GUIDs libuuid defines). -Os and -g go to the link
# too, where the optimised code is made. The link optimises the program as one partition:
# split in two, this GCC stops with an internal error on the string code.
if(SHIPPED_BUILD)
  add_compile_options(-Os -g -ffunction-sections)
  set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
endif()

# Linked into the two programs only (see the file).
set(SHIPPED_PROGRAM_SOURCES ${CMAKE_SOURCE_DIR}/fw/terminate.cpp)

# TARGET: LabelPrinterSetup or Uninstaller. In the shipped build its debug information
# moves to TARGET.exe.debug beside it (gdb finds it through the program's debug link),
# and the build prints what the program's size is made of.
function(shipped_program target)
  target_sources(${target} PRIVATE ${SHIPPED_PROGRAM_SOURCES})
  if(NOT SHIPPED_BUILD)
    return()
  endif()
  target_link_options(${target} PRIVATE -Os -g -flto-partition=one -Wl,--gc-sections)
  set(exe $<TARGET_FILE:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${OBJCOPY} --only-keep-debug ${exe} ${exe}.debug
    COMMAND ${OBJCOPY} --strip-all --add-gnu-debuglink=${exe}.debug ${exe}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/pe_size.py ${exe}
    VERBATIM)
endfunction()
