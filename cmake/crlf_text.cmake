# cmake -DIN=file -DOUT=file.txt -P crlf_text.cmake
# The text with every line ended by CR LF, for Notepad on any Windows.
file(READ ${IN} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUT} "${text}")
