# What `cmake --install` puts under the prefix, after GNUInstallDirs: the
# programs (wmdsplit and wmdpack), their English and Japanese manual pages, README and LICENSE, and
# the browser edition's page when it has been built.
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

# The page of `cmake --workflow --preset web`, or the one WMDSPLIT_WEB_PAGE
# names; its name carries the version, so it is not taken for the manual.
if(DEFINED ENV{WMDSPLIT_WEB_PAGE})
  set(web_page $ENV{WMDSPLIT_WEB_PAGE})
else()
  set(web_page ${PROJECT_SOURCE_DIR}/build/web/wmdsplit.html)
endif()
set(web_page_name wmdsplit-${PROJECT_VERSION}.html)
if(NOT EXISTS ${web_page})
  message(STATUS "No browser page at ${web_page}: the installed files will lack ${web_page_name}")
endif()

if(WIN32)
  # One flat folder: the .exe with its README, LICENSE, manuals and the page
  # beside it, each in a form Windows opens by a double-click.
  install(TARGETS wmdsplit wmdpack RUNTIME DESTINATION .)
  # Notepad on any Windows shows .txt files with CR LF.
  foreach(doc README.md LICENSE)
    get_filename_component(stem ${doc} NAME_WE)
    set(text ${PROJECT_BINARY_DIR}/${stem}.txt)
    add_custom_command(
      OUTPUT ${text}
      COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/${doc} -DOUT=${text}
              -P ${PROJECT_SOURCE_DIR}/cmake/crlf_text.cmake
      DEPENDS ${doc} cmake/crlf_text.cmake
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
  if(EXISTS ${web_page})
    install(FILES ${web_page} DESTINATION . RENAME ${web_page_name})
  endif()
else()
  install(TARGETS wmdsplit wmdpack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${manual_en} ${pack_manual_en} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${manual_ja} ${pack_manual_ja} DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
  install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
  if(EXISTS ${web_page})
    install(FILES ${web_page} DESTINATION ${CMAKE_INSTALL_DATADIR}/wmdsplit RENAME ${web_page_name})
  endif()
endif()
