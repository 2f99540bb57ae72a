# Libraries that nothing before the wizard's window needs are loaded when the program
# first calls them rather than at start. The spooler's client brings the printing
# system's own libraries with it, which under Wine put some 50 ms before the window.
# A delay-loading import library is made from the toolchain's own import library.
set(DELAYED_IMPORTS_DIR ${CMAKE_BINARY_DIR}/delayed-imports)
file(MAKE_DIRECTORY ${DELAYED_IMPORTS_DIR})

# Sets var to the libraries that import dll (whose import library is lib<name>.a) on first use.
function(delay_loaded var name dll)
  set(def ${DELAYED_IMPORTS_DIR}/${name}.def)
  set(archive ${DELAYED_IMPORTS_DIR}/lib${name}_delayed.a)
  execute_process(COMMAND ${MINGW_TRIPLE}-nm /usr/${MINGW_TRIPLE}/lib/lib${name}.a
    OUTPUT_VARIABLE symbols ERROR_QUIET RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot read the import library of ${dll}")
  endif()
  # 32-bit names carry the C underscore and their stdcall argument size (_Name@8).
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(prefix "__imp_")
    set(kill_at)
  else()
    set(prefix "__imp__")
    set(kill_at --kill-at)
  endif()
  string(REGEX MATCHALL " I ${prefix}[^\n]+" imports "${symbols}")
  set(text "LIBRARY ${dll}\nEXPORTS\n")
  foreach(line ${imports})
    string(REPLACE " I ${prefix}" "" export "${line}")
    string(APPEND text "${export}\n")
  endforeach()
  file(WRITE ${def} "${text}")
  # dlltool names the archive's symbols after the path it is given: a bare file name keeps
  # the build folder out of the programs.
  execute_process(COMMAND ${MINGW_TRIPLE}-dlltool --input-def ${name}.def --output-delaylib lib${name}_delayed.a
    --dllname ${dll} ${kill_at}
    WORKING_DIRECTORY ${DELAYED_IMPORTS_DIR} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot make the delay-loading import library of ${dll}")
  endif()
  set(${var} ${archive} delayimp PARENT_SCOPE)
endfunction()

delay_loaded(WINSPOOL_LIBRARIES winspool WINSPOOL.DRV)
# Detection and the shell's folders and links come after the window too.
delay_loaded(SETUPAPI_LIBRARIES setupapi SETUPAPI.dll)
delay_loaded(SHELL32_LIBRARIES shell32 SHELL32.dll)
# Loaded by the start-up's helper thread while the window is being made.
delay_loaded(COMCTL32_LIBRARIES comctl32 COMCTL32.dll)
delay_loaded(GDIPLUS_LIBRARIES gdiplus gdiplus.dll)
delay_loaded(OLE32_LIBRARIES ole32 ole32.dll)
delay_loaded(MSIMG32_LIBRARIES msimg32 MSIMG32.dll)
