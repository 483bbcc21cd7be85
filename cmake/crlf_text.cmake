# cmake -DIN=file -DOUT=file.txt -P crlf_text.cmake
# The text with every line ended by CR LF, and a UTF-8 text marked as such
# at its start, so that Notepad on any Windows shows it as it is.
file(READ ${IN} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(REGEX MATCH "[^\t\r\n -~]" non_ascii "${text}")
if(non_ascii)
  string(ASCII 239 187 191 bom)
  set(text "${bom}${text}")
endif()
file(WRITE ${OUT} "${text}")
