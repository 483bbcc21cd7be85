# The tool once more, with the POSIX fast paths compiled out, so that the whole
# end-to-end suite also runs over the block loop that the kernel path falls
# back to. Test-only: the shipped tool has no switch for it.
if(NOT WIN32 AND TARGET e2e_tests)
  get_target_property(core_sources wmdsplit_core SOURCES)
  set(block_loop_sources ${PROJECT_SOURCE_DIR}/src/main.cc)
  foreach(src IN LISTS core_sources)
    if(NOT IS_ABSOLUTE "${src}")
      set(src "${PROJECT_SOURCE_DIR}/${src}")
    endif()
    list(APPEND block_loop_sources "${src}")
  endforeach()
  add_executable(wmdsplit_block_loop ${block_loop_sources})
  target_include_directories(wmdsplit_block_loop PRIVATE ${PROJECT_SOURCE_DIR}/src)
  # The core's version goes along; its copy paths stay out.
  get_target_property(core_definitions wmdsplit_core COMPILE_DEFINITIONS)
  list(FILTER core_definitions INCLUDE REGEX "^WMDSPLIT_VERSION=")
  target_compile_definitions(wmdsplit_block_loop PRIVATE WMDSPLIT_BLOCK_LOOP_ONLY ${core_definitions})
  wmdsplit_warnings(wmdsplit_block_loop)
  add_dependencies(e2e_tests wmdsplit_block_loop)
  gtest_discover_tests(e2e_tests TEST_PREFIX "e2e-block-loop." DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "WMDSPLIT_COMMAND=$<TARGET_FILE:wmdsplit_block_loop>")
endif()

# The POSIX copy paths on real files, beside the archive, across file
# systems and into devices that refuse the in-kernel copy.
if(NOT WIN32)
  add_executable(copy_path_tests ${CMAKE_CURRENT_SOURCE_DIR}/copy/copy_paths_test.cc
    ${CMAKE_CURRENT_SOURCE_DIR}/copy/kernel_path_test.cc)
  target_link_libraries(copy_path_tests PRIVATE wmdsplit_core GTest::gtest_main)
  # The built tool too, traced to see which path its data takes.
  target_include_directories(copy_path_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(copy_path_tests PRIVATE WMDSPLIT_BIN="$<TARGET_FILE:wmdsplit>")
  add_dependencies(copy_path_tests wmdsplit)
  gtest_discover_tests(copy_path_tests TEST_PREFIX "copy." DISCOVERY_MODE PRE_TEST)
endif()
