# Every front end's core, with a file of the console tool's run in it.
set(WMDSPLIT_CORE_SOURCES
  src/output/naming.cc
  src/run/cmdline_path.cc
)
