# One set of warnings for every build of the core: gcc, clang and mingw-w64
# through targets, emcc (and any other driver of the same kind) as a list.
set(WMDSPLIT_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion)

function(wmdsplit_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<CXX_COMPILER_ID:GNU,Clang>:${WMDSPLIT_WARNINGS}>)
endfunction()
