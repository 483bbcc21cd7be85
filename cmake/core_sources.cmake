# The core's sources, one list for every build of it (the console tool on
# each system, the browser engine, the tests' extra builds), relative to the
# project's root.

# What every front end compiles: kinds, directories, naming, the WAVE header,
# the data copy and the platform-independent helpers.
set(WMDSPLIT_CORE_SOURCES
  src/archive/archive_writer.cc
  src/archive/directory.cc
  src/archive/kind.cc
  src/archive/reader.cc
  src/output/data_copy.cc
  src/output/entries.cc
  src/output/midi_check.cc
  src/output/naming.cc
  src/output/packing.cc
  src/output/wave_header.cc
  src/output/wave_reader.cc
  src/platform/block_copy.cc
  src/platform/buffered_output.cc
  src/platform/file_size.cc
  src/text/path_terms.cc
  src/text/whole_characters.cc
)

# The console tool's run and dialogue, on top of the core.
set(WMDSPLIT_CONSOLE_SOURCES
  src/platform/console_pause.cc
  src/platform/long_path_form.cc
  src/run/cmdline_path.cc
  src/run/console_input.cc
  src/run/options.cc
  src/run/run.cc
  src/text/locale_names.cc
)

set(WMDSPLIT_POSIX_SOURCES
  src/platform/console-posix.cc
  src/platform/direct_copy-posix.cc
  src/platform/files-posix.cc
  src/platform/interrupt-posix.cc
  src/platform/kernel_copy-posix.cc
  src/platform/locale_environment-posix.cc
  src/platform/page_copy-posix.cc
  src/platform/platform-posix.cc
  src/platform/terminal_charset-posix.cc
)

set(WMDSPLIT_WIN32_SOURCES
  src/platform/console-win32.cc
  src/platform/files-win32.cc
  src/platform/interrupt-win32.cc
  src/platform/long_paths-win32.cc
  src/platform/names-win32.cc
  src/platform/platform-win32.cc
)

set(WMDSPLIT_DOS_SOURCES
  src/platform/console-dos.cc
  src/platform/copy-dos.cc
  src/platform/files-dos.cc
  src/platform/int21-dos.cc
  src/platform/interrupt-dos.cc
  src/platform/platform-dos.cc
)

# list names the list; the result, in out, has absolute paths.
function(wmdsplit_source_paths out list)
  list(TRANSFORM ${list} PREPEND "${PROJECT_SOURCE_DIR}/" OUTPUT_VARIABLE paths)
  set(${out} ${paths} PARENT_SCOPE)
endfunction()
