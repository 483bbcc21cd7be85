# Packages, made with cpack (see tools/package): a Debian package of the
# POSIX build, a ZIP of the Windows build, and a source archive of the tree.
# Their version is the project's (project(VERSION) in CMakeLists.txt).
set(CPACK_PACKAGE_NAME wmdsplit)
set(CPACK_PACKAGE_VENDOR "the wmdsplit authors")
set(CPACK_PACKAGE_CONTACT "the wmdsplit authors <wmdsplit@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "split old PC game sound archives into WAVE and MIDI files")
set(CPACK_PACKAGE_DESCRIPTION
  "wmdsplit reads the sound archives of old PC games and writes one file per\n"
  "entry: WLK and DAT archives of bare PCM samples become WAVE files with a\n"
  "44-byte PCM header, MLK archives give their MIDI data unchanged as .mid\n"
  "files. It keeps the Japanese console dialogue, file names and exit\n"
  "statuses of the original DOS tool, and shows the texts in the terminal's\n"
  "character set. wmdpack, beside it, puts WAVE and MIDI files back into\n"
  "archives that wmdsplit and the games read.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
set(CPACK_VERBATIM_VARIABLES ON)
# Read by cmake/debian/layout.cmake while cpack runs.
set(CPACK_WMDSPLIT_SOURCE_DIR ${PROJECT_SOURCE_DIR})

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME wmdsplit-${PROJECT_VERSION}-win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
  set(CPACK_DEBIAN_PACKAGE_SECTION sound)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()
# Debian's layout of the docs, and the commit's time on every packed file.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/layout.cmake
                            ${PROJECT_SOURCE_DIR}/cmake/package_times.cmake)

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME wmdsplit-${PROJECT_VERSION})
set(CPACK_SOURCE_IGNORE_FILES "/build/" "/\\.git" "/\\.cache/" "/compile_commands\\.json$"
    "/node_modules/")

include(CPack)
