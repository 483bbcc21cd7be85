# cmake -DMANDOC=... -DPAGE=page.1 -DOUT=page.html -DOS=name -DLANG=en|ja
#       -P render_manual.cmake
# A custom command can't redirect output portably; this does it. The footer
# names the tool rather than the system that rendered the page, and a style
# of its own makes the page read as a document: headings that are not shown
# as links, a column of readable width.
execute_process(COMMAND ${MANDOC} -T html "-Ios=${OS}" ${PAGE}
  OUTPUT_VARIABLE html RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "mandoc failed on ${PAGE}: ${status}")
endif()
set(style [[
  <style>
    body { max-width: 46em; margin: 2em auto; padding: 0 1em;
      font-family: sans-serif; line-height: 1.5; }
    a.permalink { color: inherit; text-decoration: none; }
    table.head, table.foot { color: #555; }
    pre, code { font-family: monospace; }
    pre { overflow-x: auto; }
  </style>
]])
string(REPLACE "</head>" "${style}</head>" html "${html}")
string(REPLACE "<html>" "<html lang=\"${LANG}\">" html "${html}")
file(WRITE ${OUT} "${html}")
