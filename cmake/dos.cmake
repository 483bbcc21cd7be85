# WMDSPLIT.COM: the tool linked with the DOS start-up code and runtime into
# a flat image (see src/platform/dos/com.ld for its memory layout). No tests,
# sample or packages are built here: the end-to-end suite runs against it in
# DOSBox (tests/dos/run-in-dosbox), and tools/package zips it.
set(DOS_DIR ${PROJECT_SOURCE_DIR}/src/platform/dos)
target_sources(wmdsplit PRIVATE
  ${DOS_DIR}/start.cc
  ${DOS_DIR}/command_tail.cc
  ${DOS_DIR}/cxx_support.cc
  ${DOS_DIR}/exit.cc
  ${DOS_DIR}/format.cc
  ${DOS_DIR}/heap.cc
  ${DOS_DIR}/memory.cc
  ${DOS_DIR}/string.cc
)
set_target_properties(wmdsplit PROPERTIES
  OUTPUT_NAME WMDSPLIT
  SUFFIX .COM
  LINK_DEPENDS ${DOS_DIR}/com.ld)
target_link_options(wmdsplit PRIVATE
  -Wl,-T,${DOS_DIR}/com.ld
  -Wl,-Map,${CMAKE_CURRENT_BINARY_DIR}/WMDSPLIT.map)

# INJECT.COM, which plays Ctrl-C, critical errors, a Japanese DOS and low
# memory into the tool, and SHELL.COM, which stands in for the command
# interpreter, for the end-to-end suite (tests/dos/).
foreach(helper inject fake_shell)
  add_executable(${helper} tests/dos/${helper}.cc
    ${DOS_DIR}/start.cc
    ${DOS_DIR}/command_tail.cc
    ${DOS_DIR}/cxx_support.cc
    ${DOS_DIR}/exit.cc
    ${DOS_DIR}/heap.cc
    ${DOS_DIR}/memory.cc
    src/platform/int21-dos.cc)
  target_include_directories(${helper} PRIVATE src)
  set_target_properties(${helper} PROPERTIES
    SUFFIX .COM
    LINK_DEPENDS ${DOS_DIR}/com.ld)
  target_link_options(${helper} PRIVATE -Wl,-T,${DOS_DIR}/com.ld)
endforeach()
set_target_properties(inject PROPERTIES OUTPUT_NAME INJECT)
set_target_properties(fake_shell PROPERTIES OUTPUT_NAME SHELL)
