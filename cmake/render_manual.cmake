# cmake -DMANDOC=... -DPAGE=page.1 -DOUT=page.html -DOS=name -P render_manual.cmake
# A custom command can't redirect output portably; this does it. The footer
# names the tool rather than the system that rendered the page.
execute_process(COMMAND ${MANDOC} -T html "-Ios=${OS}" ${PAGE}
  OUTPUT_FILE ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "mandoc failed on ${PAGE}: ${status}")
endif()
