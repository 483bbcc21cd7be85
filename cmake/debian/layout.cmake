# Run by cpack between staging the files and packing them: turns the plain
# install tree into Debian's layout (compressed manual pages, the licence as
# /usr/share/doc/wmdsplit/copyright with the terms of the page's components,
# a changelog, lintian's notes).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${root}/share/doc/wmdsplit)
set(here ${CPACK_WMDSPLIT_SOURCE_DIR}/cmake/debian)
if(NOT EXISTS ${root}/bin/wmdsplit)
  message(FATAL_ERROR "no staged program under ${root}")
endif()

# gzip -n: no name or time in the header, so the bytes depend on the page alone.
function(compress file)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${file}")
  endif()
endfunction()

foreach(program wmdsplit wmdpack)
  compress(${root}/share/man/man1/${program}.1)
  compress(${root}/share/man/ja/man1/${program}.1)
endforeach()

# The changelog's date: the commit's, as for every other time in the package.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch $ENV{SOURCE_DATE_EPOCH})
else()
  string(TIMESTAMP epoch "%s" UTC)
endif()
execute_process(COMMAND date -u -R -d @${epoch} OUTPUT_VARIABLE date
  OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND date -u +%Y -d @${epoch} OUTPUT_VARIABLE year
  OUTPUT_STRIP_TRAILING_WHITESPACE)
set(version ${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
configure_file(${here}/changelog.in ${doc}/changelog.Debian @ONLY)
compress(${doc}/changelog.Debian)

# The licence moves into Debian's copyright file, in its machine-readable form.
file(READ ${doc}/LICENSE license)
string(REGEX REPLACE "^MIT License\n\nCopyright[^\n]*\n\n" "" license "${license}")
string(STRIP "${license}" license)
string(REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " license " ${license}")
# The page's components, one paragraph each, as the web build wrote them.
set(third_party "")
if(CPACK_WMDSPLIT_WEB_COPYRIGHT)
  file(READ ${CPACK_WMDSPLIT_WEB_COPYRIGHT} third_party)
  string(APPEND third_party "\n")
endif()
configure_file(${here}/copyright.in ${doc}/copyright @ONLY)
file(REMOVE ${doc}/LICENSE)

# Not file(INSTALL): cpack's DESTDIR is still set and would be put in front.
configure_file(${here}/lintian-overrides ${root}/share/lintian/overrides/wmdsplit COPYONLY)
