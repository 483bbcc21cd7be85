# What every stage of .ci/run may use; sourced by it, never run alone.

# Whatever a stage leaves behind (scratch directories, a wineserver) is undone
# when the run ends, however it ends: each cleanup is registered here and
# the trap .ci/run sets at its top runs them, the last one first.
cleanups=()
at_exit() { cleanups=("$1" "${cleanups[@]}"); }
run_cleanups() {
  local c
  for c in "${cleanups[@]}"; do eval "$c" || true; done
  cleanups=()
}

# new_scratch VAR: a fresh directory in VAR, removed when the run ends.
new_scratch() {
  local dir
  dir=$(mktemp -d "${TMPDIR:-/tmp}/wmdsplit-ci.XXXXXX")
  at_exit "rm -rf '$dir'"
  printf -v "$1" '%s' "$dir"
}

# What installs or removes Debian packages (the run's own installs, the
# packages stage's .deb) holds this lock meanwhile: CI runs in several
# clones on one machine, and whatever else installs there with
# `flock /tmp/apt.lock`, take their turns.
install_lock=/tmp/apt.lock

# debian_packages PKG...: Debian packages the stage needs, installed before
# any stage of the run starts when they are missing.
debian_packages() { packages+=("$@"); }

# The build and the test suites, which several stages build again their own way:
# libsndfile reads the WAVE output back; tmux, and locales, whose sources let
# the tests build Shift JIS, EUC-JP and ja_JP.UTF-8 locales of their own, for
# the terminal tests; setpriv (util-linux), which runs the fault cases as
# nobody when CI is root; strace, which shows the in-kernel copy being taken;
# mandoc, man-db and groff-base (man's renderer) for the manual cases.
suite_packages=(cmake ninja-build g++ libgtest-dev libgmock-dev pkg-config libsndfile1-dev
                tmux locales util-linux strace mandoc man-db groff-base)

# The browser edition's build: emscripten, node (with its npm) and chromium;
# fluidr3mono-gm-soundfont and sf3convert for the built-in sound bank,
# libstb-dev for stb_vorbis's terms.
web_packages=(emscripten nodejs chromium fluidr3mono-gm-soundfont sf3convert libstb-dev)
# Debian's nodejs comes without npm; other builds of node bring their own.
command -v npm >/dev/null || web_packages+=(npm)

# needs FILE STAGE: fails, naming the stage that makes it, when FILE is missing.
needs() {
  if [ ! -e "$1" ]; then
    echo "$1 is missing: run the $2 stage first (.ci/run $2 ${stage_name:-})" >&2
    return 1
  fi
}

# warning_free CMD...: runs a build and fails if a compiler warned in it
# about the code (FILE:LINE:COLUMN: warning:, not a tool's own notices).
# The 32-bit builds (emscripten, DOS) are the ones to see a 64-bit value
# narrowed to a size_t, which the 64-bit builds can't.
warning_free() {
  local scratch
  new_scratch scratch
  "$@" 2>&1 | tee "$scratch/build.log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || return 1
  if grep -qE ':[0-9]+:[0-9]+: warning:' "$scratch/build.log"; then
    echo "the build warned: $*" >&2
    return 1
  fi
}

# check_skips_on SYSTEM REPORT [PATTERN...]: fails on a skipped case in
# REPORT that can run on SYSTEM (posix, windows or dos), as the test sources
# tag them, unless it matches one of the extended regular expressions given.
check_skips_on() {
  local allowed
  mapfile -t allowed < <(.ci/platform-cases "$1")
  [ ${#allowed[@]} -gt 0 ] || return 1
  .ci/check-skips "$2" "${allowed[@]}" "${@:3}"
}

# start_wine: one wineserver for the rest of the run, in the prefix
# build/wine, so that each run of a Windows program is quick; sets wine64_bin
# and wineserver_bin. Neither the server nor the prefix's services, which the
# first start brings up and which stay as long as the server, may hold a
# pipe: not CI's output, and not the tool's standard output or error in a
# test, whose end the harness waits for. The first start also makes the
# prefix and talks about it.
start_wine() {
  [ -z "${wineserver_bin:-}" ] || return 0
  local wine_files
  # Debian's wine64 keeps its binaries outside PATH.
  wine_files=$(dpkg -L wine64)
  wine64_bin=$(grep -m1 '/wine64$' <<<"$wine_files")
  wineserver_bin=$(grep -m1 '/wineserver64$' <<<"$wine_files")
  export WINEPREFIX="$PWD/build/wine" WINEDEBUG=-all
  mkdir -p "$WINEPREFIX"
  "$wineserver_bin" -p </dev/null >/dev/null 2>&1
  at_exit '"$wineserver_bin" -k'
  needs build/windows/wmdsplit.exe windows
  "$wine64_bin" "$PWD/build/windows/wmdsplit.exe" </dev/null >/dev/null 2>&1 || true
}
