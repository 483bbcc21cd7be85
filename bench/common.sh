# The measuring helpers of bench/run and bench/pack, sourced by both. They
# use the caller's $work, $rounds, $runs, $warmup and $smoke.

# The machine, its load and the tools, ahead of the figures.
describe_run() {
  echo "Machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
  echo "Kernel:  $(uname -sr)"
  echo "Temp:    $work on $(df -PT "$work" | awk 'NR == 2 { print $2 }')"
  echo "Load:    $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "Tools:   $(hyperfine --version), $(cp --version | head -1)"
  echo
}

# median FILE: the median of the numbers in FILE, one per line.
median() {
  sort -g "$1" | awk '{ v[NR] = $1 } END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# csv_median CSV NAME: the median time of the command named NAME.
csv_median() {
  awk -F, -v name="$2" '$1 == name { print $4 }' "$1"
}

# compare LABEL PREPARE NAME=COMMAND...: runs the commands side by side in
# $rounds hyperfine invocations, reversing their order every other round, and
# leaves every round's medians in $work/LABEL.NAME.
compare() {
  local label=$1 prepare=$2
  shift 2
  local -a names=() cmds=()
  local pair
  for pair in "$@"; do
    names+=("${pair%%=*}")
    cmds+=("${pair#*=}")
  done
  local r i n=${#names[@]}
  for ((r = 1; r <= rounds; r++)); do
    local -a args=()
    local order=()
    for ((i = 0; i < n; i++)); do
      if ((r % 2)); then order+=("$i"); else order+=("$((n - 1 - i))"); fi
    done
    for i in "${order[@]}"; do args+=(-n "${names[$i]}" "${cmds[$i]}"); done
    hyperfine -N --style none --warmup "$warmup" --runs "$runs" \
      --prepare "$prepare" --export-csv "$work/round.csv" "${args[@]}" \
      >/dev/null 2>"$work/hyperfine.err" || { cat "$work/hyperfine.err" >&2; exit 1; }
    for i in "${order[@]}"; do
      csv_median "$work/round.csv" "${names[$i]}" >>"$work/$label.${names[$i]}"
    done
  done
}

# ratio LABEL A B: median over the rounds of A's median / B's median.
ratio() {
  paste -d' ' "$work/$1.$2" "$work/$1.$3" | awk '{ printf "%.3f\n", $1 / $2 }' >"$work/ratio"
  median "$work/ratio"
}

# rounds LABEL A B: every round's ratio, for the spread.
rounds() {
  paste -d' ' "$work/$1.$2" "$work/$1.$3" | awk '{ printf " %.3f", $1 / $2 }'
}

ms() { awk -v s="$(median "$1")" 'BEGIN { printf "%.1f ms", s * 1000 }'; }

# wave_data FILE...: the data behind the 44-byte headers of the files, one
# after another.
wave_data() {
  local f
  for f in "$@"; do tail -c +45 "$f"; done
}

# peak_rss COMMAND...: the peak resident set size in KiB.
peak_rss() {
  /usr/bin/time -v "$@" 2>"$work/time.txt" >/dev/null
  awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }' "$work/time.txt"
}

failed=0
check() {  # check WHAT OK
  if [ "$2" = 1 ]; then echo "  ok: $1"; else echo "  FAILED: $1"; failed=1; fi
}
target() {  # target TEXT VALUE OP LIMIT
  if [ $smoke = 1 ]; then
    echo "  $1: $2 (smoke sizes: not held to the target $3 $4)"
  elif awk -v v="$2" -v l="$4" "BEGIN { exit !(v $3 l) }"; then
    echo "  $1: $2 (target $3 $4: met)"
  else
    echo "  $1: $2 (target $3 $4: MISSED)"
  fi
}
