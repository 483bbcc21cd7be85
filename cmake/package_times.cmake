# Run by cpack before packing: every staged file and directory takes the
# time SOURCE_DATE_EPOCH names (the last commit's, from tools/package), so
# that the packages don't carry the time of the build. cpack itself leaves
# the staged files' own times in the archives.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} OR CPACK_TEMPORARY_DIRECTORY STREQUAL "")
  return()
endif()
execute_process(
  COMMAND find ${CPACK_TEMPORARY_DIRECTORY} -exec touch -h -d @$ENV{SOURCE_DATE_EPOCH} {} +
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "could not set the packed files' times")
endif()
