#!/usr/bin/env bash
# Speed and memory of opening and saving large RAD files, set beside GNU
# sort -f and cat on the same files in the same run.
# Usage: scripts/bench.sh [ENTRIES...]     (default: 10000 100000 1000000)
# VARROW_BENCH_REPEAT: runs per figure, the median is shown (default 5).
# VARROW_BENCH_DIR: where the files go (default build-release/bench-data).
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C

build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target varrow_bench >/dev/null
bench="$build/bin/varrow_bench"

sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000 1000000)
repeat=${VARROW_BENCH_REPEAT:-5}
data=${VARROW_BENCH_DIR:-$build/bench-data}
mkdir -p "$data"

# The program sorts with a locale-aware collator that ignores case; sort -f
# runs under the same LC_ALL as the program, once as C and once as UTF-8.
locales=(C)
utf8=$(locale -a | grep -i -m1 -E '^c\.utf-?8$' || true)
[ -n "$utf8" ] && locales+=("$utf8")

median() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Median wall time of the command over $repeat runs, after one unmeasured run.
timed() {
  local times=() start end i
  "$@"
  for ((i = 0; i < repeat; i++)); do
    start=$EPOCHREALTIME
    "$@"
    end=$EPOCHREALTIME
    times+=("$(awk -v s="$start" -v e="$end" 'BEGIN { print e - s }')")
  done
  median "${times[@]}"
}

sort_f() { LC_ALL=$1 sort -f "$2" >/dev/null; }
sort_f1() { LC_ALL=$1 sort -f --parallel=1 "$2" >/dev/null; }
cat_to() { cat "$1" >"$2"; }

files=()
for n in "${sizes[@]}"; do
  file="$data/rad-$n.rad"
  [ -s "$file" ] || "$bench" generate "$n" "$file"
  files+=("$file")
done

results=$(mktemp)
trap 'rm -f "$results" "$data/cat.out"' EXIT
for loc in "${locales[@]}"; do
  while read -r line; do
    file=${line#file=}
    file=${file%% *}
    echo "locale=$loc $line sortf_s=$(timed sort_f "$loc" "$file") sortf1_s=$(timed sort_f1 "$loc" "$file")" \
         "cat_s=$(timed cat_to "$file" "$data/cat.out")" >>"$results"
  done < <(LC_ALL=$loc "$bench" measure -r "$repeat" "${files[@]}")
done

awk -v repeat="$repeat" '
function mib(x) { return x / 1048576 }
function verdict(ok, judged) { return judged ? (ok ? "PASS" : "FAIL") : "-" }
{
  delete f
  for (i = 1; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = kv[2] }
  judged = f["entries"] >= 1000000
  fileMiB = mib(f["bytes"])
  openRatio = f["open_s"] / f["sortf_s"]
  saveRatio = f["save_unflushed_s"] / f["cat_s"]
  peakMiB = (f["peak_kb"] - f["base_kb"]) / 1024
  peakRatio = peakMiB / fileMiB
  rows[++n] = sprintf("%-8s %9d %8.1f | %7.3f %7.3f %6.2f %-4s | %7.3f %7.3f %7.3f %6.2f %-4s | %8.1f %5.2f %-4s",
    f["locale"], f["entries"], fileMiB,
    f["open_s"], f["sortf_s"], openRatio, verdict(openRatio <= 1.5, judged),
    f["save_unflushed_s"], f["flush_s"], f["cat_s"], saveRatio, verdict(saveRatio <= 5, judged),
    peakMiB, peakRatio, verdict(peakRatio <= 5, judged))
  details[n] = sprintf("%-8s %9d: open = load %.3f + sort %.3f + parse %.3f (separate steps), shown %.3f later; sort -f one thread %.3f; save = text %.3f + write %.3f, flush %.3f; plain write(2) of the saved bytes %.3f; End to the last entry %.4f, Home back %.4f; idle %.1f MiB%s",
    f["locale"], f["entries"], f["load_s"], f["sort_s"], f["parse_s"], f["shown_s"], f["sortf1_s"],
    f["save_text_s"], f["save_write_s"], f["flush_s"], f["plain_write_s"], f["select_last_s"], f["select_first_s"], f["base_kb"] / 1024, f["peak_reset"] ? "" : " (peak not reset: includes start-up)")
}
END {
  printf "Medians of %d runs. Targets, judged at 1,000,000 entries: open <= 1.5 x sort -f, save (unflushed) <= 5 x cat, peak above idle <= 5 x file.\n\n", repeat
  printf "%-8s %9s %8s | %7s %7s %6s %-4s | %7s %7s %7s %6s %-4s | %8s %5s %-4s\n",
    "LC_ALL", "entries", "file MiB", "open s", "sort -f", "ratio", "", "save s", "flush s", "cat s", "ratio", "", "peak MiB", "x file", ""
  for (i = 1; i <= n; i++) print rows[i]
  print ""
  for (i = 1; i <= n; i++) print details[i]
}' "$results"
