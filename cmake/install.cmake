# What `cmake --install` puts under the prefix, after GNUInstallDirs: the
# programs (wmdsplit and wmdpack), their English and Japanese manual pages,
# README and LICENSE, and the browser edition's page when WMDSPLIT_WEB_PAGE
# names it.
include(GNUInstallDirs)

# Directories as Debian and most systems expect them, whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The manual pages take the project's version from here.
set(manual_en ${PROJECT_BINARY_DIR}/man/wmdsplit.1)
set(manual_ja ${PROJECT_BINARY_DIR}/man/ja/wmdsplit.1)
configure_file(man/wmdsplit.1 ${manual_en} @ONLY)
configure_file(man/ja/wmdsplit.1 ${manual_ja} @ONLY)
set(pack_manual_en ${PROJECT_BINARY_DIR}/man/wmdpack.1)
set(pack_manual_ja ${PROJECT_BINARY_DIR}/man/ja/wmdpack.1)
configure_file(man/wmdpack.1 ${pack_manual_en} @ONLY)
configure_file(man/ja/wmdpack.1 ${pack_manual_ja} @ONLY)

# The browser edition's page, when WMDSPLIT_WEB_PAGE in the environment
# names it (tools/package gives the one `cmake --workflow --preset web`
# built), with the terms of what it carries from others, which the web build
# writes beside it; its name carries the version, so it is not taken for the
# manual.
set(web_page_name wmdsplit-${PROJECT_VERSION}.html)
set(web_page "")
if(NOT "$ENV{WMDSPLIT_WEB_PAGE}" STREQUAL "")
  set(web_page $ENV{WMDSPLIT_WEB_PAGE})
  get_filename_component(web_dir ${web_page} DIRECTORY)
  set(web_licences ${web_dir}/third-party-licences.txt)
  set(web_copyright ${web_dir}/third-party.copyright)
  foreach(file ${web_page} ${web_licences} ${web_copyright})
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "WMDSPLIT_WEB_PAGE is ${web_page}, but ${file} is missing: "
                          "run cmake --workflow --preset web first")
    endif()
  endforeach()
  # Read by cmake/debian/layout.cmake while cpack runs.
  set(CPACK_WMDSPLIT_WEB_COPYRIGHT ${web_copyright})
else()
  message(STATUS "WMDSPLIT_WEB_PAGE is not set: the installed files will lack ${web_page_name}")
endif()

if(WIN32)
  # One flat folder: the .exe with its README, LICENSE, manuals and the page
  # beside it, each in a form Windows opens by a double-click.
  install(TARGETS wmdsplit wmdpack RUNTIME DESTINATION .)
  # Notepad on any Windows shows .txt files with CR LF. The page's
  # third-party terms go along with it.
  set(texts README.md LICENSE)
  if(web_page)
    list(APPEND texts ${web_licences})
  endif()
  foreach(doc ${texts})
    get_filename_component(stem ${doc} NAME_WE)
    if(doc STREQUAL "${web_licences}")
      set(stem THIRD-PARTY-LICENCES)
    endif()
    set(text ${PROJECT_BINARY_DIR}/${stem}.txt)
    get_filename_component(source ${doc} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
    add_custom_command(
      OUTPUT ${text}
      COMMAND ${CMAKE_COMMAND} -DIN=${source} -DOUT=${text}
              -P ${PROJECT_SOURCE_DIR}/cmake/crlf_text.cmake
      DEPENDS ${source} cmake/crlf_text.cmake
      COMMENT "Writing ${stem}.txt with CR LF"
      VERBATIM)
    list(APPEND windows_docs ${text})
  endforeach()
  # Windows has no man: both pages go along rendered as HTML.
  find_program(WMDSPLIT_MANDOC mandoc)
  if(WMDSPLIT_MANDOC)
    # wmdsplit's as manual.html and manual-ja.html, wmdpack's as
    # wmdpack.html and wmdpack-ja.html.
    foreach(page manual pack_manual)
      foreach(lang en ja)
        if(page STREQUAL "manual")
          set(html ${PROJECT_BINARY_DIR}/manual)
        else()
          set(html ${PROJECT_BINARY_DIR}/wmdpack)
        endif()
        if(lang STREQUAL "ja")
          string(APPEND html "-ja")
        endif()
        string(APPEND html ".html")
        add_custom_command(
          OUTPUT ${html}
          COMMAND ${CMAKE_COMMAND} -DMANDOC=${WMDSPLIT_MANDOC} -DPAGE=${${page}_${lang}}
                  -DOUT=${html} "-DOS=wmdsplit ${PROJECT_VERSION}" -DLANG=${lang}
                  -P ${PROJECT_SOURCE_DIR}/cmake/render_manual.cmake
          DEPENDS ${${page}_${lang}} cmake/render_manual.cmake
          COMMENT "Rendering the ${lang} ${page} page as HTML"
          VERBATIM)
        list(APPEND windows_docs ${html})
      endforeach()
    endforeach()
  else()
    message(WARNING "mandoc not found: the installed files will lack manual.html and manual-ja.html")
  endif()
  add_custom_target(windows_docs ALL DEPENDS ${windows_docs})
  install(FILES ${windows_docs} DESTINATION .)
  if(web_page)
    install(FILES ${web_page} DESTINATION . RENAME ${web_page_name})
  endif()
else()
  install(TARGETS wmdsplit wmdpack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${manual_en} ${pack_manual_en} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${manual_ja} ${pack_manual_ja} DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
  install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
  if(web_page)
    install(FILES ${web_page} DESTINATION ${CMAKE_INSTALL_DATADIR}/wmdsplit RENAME ${web_page_name})
  endif()
endif()
