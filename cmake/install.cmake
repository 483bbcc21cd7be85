# What `cmake --install` puts under the prefix, after GNUInstallDirs: the
# program, the English and Japanese manual pages, README and LICENSE.
include(GNUInstallDirs)

# Directories as Debian and most systems expect them, whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  # One flat folder: the .exe with its README, LICENSE and manual beside it.
  install(TARGETS wmdsplit RUNTIME DESTINATION .)
  install(FILES README.md LICENSE DESTINATION .)
  # Windows has no man: the English page goes along rendered as HTML.
  find_program(WMDSPLIT_MANDOC mandoc)
  if(WMDSPLIT_MANDOC)
    set(manual_html ${PROJECT_BINARY_DIR}/wmdsplit.html)
    add_custom_command(
      OUTPUT ${manual_html}
      COMMAND ${CMAKE_COMMAND} -DMANDOC=${WMDSPLIT_MANDOC}
              -DPAGE=${PROJECT_SOURCE_DIR}/man/wmdsplit.1 -DOUT=${manual_html}
              "-DOS=wmdsplit ${PROJECT_VERSION}"
              -P ${PROJECT_SOURCE_DIR}/cmake/render_manual.cmake
      DEPENDS man/wmdsplit.1 cmake/render_manual.cmake
      COMMENT "Rendering the manual page as wmdsplit.html"
      VERBATIM)
    add_custom_target(manual_html ALL DEPENDS ${manual_html})
    install(FILES ${manual_html} DESTINATION .)
  else()
    message(WARNING "mandoc not found: the installed files will lack wmdsplit.html")
  endif()
else()
  install(TARGETS wmdsplit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES man/wmdsplit.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES man/ja/wmdsplit.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
  install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
