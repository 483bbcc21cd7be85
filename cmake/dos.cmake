# WMDSPLIT.COM: the tool linked with the DOS start-up code and runtime into
# a flat image (see src/platform/dos/com.ld for its memory layout). No tests,
# sample or packages are built here: the end-to-end suite runs against it in
# DOSBox (tests/dos/run-in-dosbox), and tools/package zips it.
set(DOS_DIR ${PROJECT_SOURCE_DIR}/src/platform/dos)

# The start-up code and runtime every DOS program of the project is linked
# with.
set(DOS_RUNTIME_SOURCES
  ${DOS_DIR}/start.cc
  ${DOS_DIR}/command_tail.cc
  ${DOS_DIR}/cxx_support.cc
  ${DOS_DIR}/exit.cc
  ${DOS_DIR}/heap.cc
  ${DOS_DIR}/memory.cc
)

# Links target as a .COM file named name.COM.
function(dos_com target name)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${name}
    SUFFIX .COM
    LINK_DEPENDS ${DOS_DIR}/com.ld)
  target_link_options(${target} PRIVATE -Wl,-T,${DOS_DIR}/com.ld)
endfunction()

# The tool needs the runtime's formatting and string functions as well.
target_sources(wmdsplit PRIVATE ${DOS_RUNTIME_SOURCES}
  ${DOS_DIR}/format.cc
  ${DOS_DIR}/string.cc
)
dos_com(wmdsplit WMDSPLIT)
# What runs for every file between its last block and the next file's first
# (naming, creating, the heap, the console's counter, the runtime's string
# functions) at -O2, where it costs the image few bytes: at cycles=max a
# DOSBox slowed by the transfers before runs those instructions at a
# thousand or two a millisecond. The rest stays small (-Os): code is memory.
set_source_files_properties(
  ${PROJECT_SOURCE_DIR}/src/output/naming.cc
  ${PROJECT_SOURCE_DIR}/src/output/entries.cc
  ${PROJECT_SOURCE_DIR}/src/platform/buffered_output.cc
  ${PROJECT_SOURCE_DIR}/src/platform/console-dos.cc
  ${PROJECT_SOURCE_DIR}/src/platform/files-dos.cc
  ${PROJECT_SOURCE_DIR}/src/platform/interrupt-dos.cc
  ${DOS_DIR}/memory.cc
  ${DOS_DIR}/heap.cc
  PROPERTIES COMPILE_OPTIONS -O2)
target_link_options(wmdsplit PRIVATE -Wl,-Map,${CMAKE_CURRENT_BINARY_DIR}/WMDSPLIT.map)

# LOWHEAP.COM, for the end-to-end suite (tests/dos/): the same tool with
# 20 KiB of its heap held back, so that the heap's copy block, which the
# tool takes when DOS grants too little memory for one of its own, no longer
# fits and operator new fails, as it never does in WMDSPLIT.COM.
add_executable(wmdsplit_small_heap src/main.cc ${DOS_RUNTIME_SOURCES}
  ${DOS_DIR}/format.cc
  ${DOS_DIR}/string.cc
)
target_link_libraries(wmdsplit_small_heap PRIVATE wmdsplit_core)
dos_com(wmdsplit_small_heap LOWHEAP)
target_link_options(wmdsplit_small_heap PRIVATE -Wl,--defsym=__heap_held_back=0x5000)

# INJECT.COM, which plays Ctrl-C, critical errors, a Japanese DOS and low
# memory into the tool, and SHELL.COM, which stands in for the command
# interpreter, for the end-to-end suite (tests/dos/).
foreach(helper inject fake_shell)
  add_executable(${helper} tests/dos/${helper}.cc ${DOS_RUNTIME_SOURCES}
    src/platform/int21-dos.cc)
  target_include_directories(${helper} PRIVATE src)
endforeach()
dos_com(inject INJECT)
dos_com(fake_shell SHELL)
