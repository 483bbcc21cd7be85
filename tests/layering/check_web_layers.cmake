# Fails when a script of the browser edition imports from a folder of web/
# above its own, and so when two folders import each other.
#   cmake -DSOURCE_DIR=<dir holding web/> -P check_web_layers.cmake
# Folders from the bottom: zip (the size a ZIP may have) < workers (the
# pool and the channel to a worker) < midi (MIDI files, the synthesizer) < engine (the engine's worker and
# the requests made of it) < module (the public API) < page; then what only
# builds and tests use: support < tests, tools. A folder may import from
# itself and from any folder below it. Packages (bare names) and the build's
# own inputs ("wmdsplit:...") are no folders of web/.
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_web_layers: SOURCE_DIR is not set")
endif()

set(order zip workers midi engine module page support "tests|tools")
set(rank 0)
foreach(step IN LISTS order)
  string(REPLACE "|" ";" folders "${step}")
  foreach(folder IN LISTS folders)
    set(rank_${folder} ${rank})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}/web ${SOURCE_DIR}/web/*.js ${SOURCE_DIR}/web/*.mjs)
list(FILTER files EXCLUDE REGEX "(^|/)node_modules/")
if(NOT files)
  message(FATAL_ERROR "check_web_layers: no scripts under ${SOURCE_DIR}/web")
endif()
set(faults "")
foreach(file IN LISTS files)
  string(REGEX REPLACE "/.*" "" folder "${file}")
  if(NOT file MATCHES "/" OR NOT DEFINED rank_${folder})
    list(APPEND faults "web/${file}: in no folder of the order")
    continue()
  endif()
  get_filename_component(dir ${SOURCE_DIR}/web/${file} DIRECTORY)
  # import ... from '...', export ... from '...', the closing line of an
  # import over several lines, import '...', and import('...').
  file(STRINGS ${SOURCE_DIR}/web/${file} lines
       REGEX "^[ \t]*((import|export|})[^'\"]*from[ \t]*['\"]|import[ \t]*['\"])|import\\([ \t]*['\"]")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "(from|import|import\\()[ \t]*['\"]([^'\"]+)['\"]")
      continue()
    endif()
    set(target "${CMAKE_MATCH_2}")
    if(NOT target MATCHES "^\\.")
      continue()  # a package, or an input of the build
    endif()
    get_filename_component(resolved ${dir}/${target} ABSOLUTE)
    file(RELATIVE_PATH inside ${SOURCE_DIR}/web ${resolved})
    string(REGEX REPLACE "/.*" "" to "${inside}")
    if(inside MATCHES "^\\.\\./" OR NOT inside MATCHES "/")
      list(APPEND faults "web/${file} imports \"${target}\", outside the folders of web/")
    elseif(NOT DEFINED rank_${to})
      list(APPEND faults "web/${file} imports \"${target}\" from ${to}, in no folder of the order")
    elseif(rank_${to} GREATER rank_${folder} OR (rank_${to} EQUAL rank_${folder} AND NOT to STREQUAL folder))
      list(APPEND faults "web/${file} (${folder}) imports \"${target}\" (${to})")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  list(JOIN order " < " order_text)
  message(FATAL_ERROR "check_web_layers: web/ folders import only from below them (${order_text}):\n  ${text}")
endif()
list(LENGTH files count)
message(STATUS "check_web_layers: ${count} scripts keep to their folders")
