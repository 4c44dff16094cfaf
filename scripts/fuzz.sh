#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for a bounded
# time, all at once; stops with an error when one of them finds a failure
# (the input is kept under build-fuzz/artifacts/).
# Usage: scripts/fuzz.sh [SECONDS per target, default 30] [TARGET ...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
[ $# -gt 0 ] && shift

VARROW_EXTRA_PACKAGES="clang-14 libclang-rt-14-dev" VARROW_BUILD_TYPE=Debug \
  scripts/setup.sh build-fuzz -DVARROW_FUZZ=ON -DVARROW_WERROR=ON -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_CXX_FLAGS_DEBUG="-g -O1"

targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(radload dump inifile rtf strtoint)

# Inputs larger than the usual 4 KiB reach the sort's merge of runs and the
# help reader's limits.
declare -A maxlen=([radload]=8192 [dump]=8192 [inifile]=8192 [rtf]=65536 [strtoint]=64)

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
mkdir -p build-fuzz/artifacts
pids=()
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t"
  # New inputs go to the first folder; the committed seeds stay as they are.
  "build-fuzz/bin/fuzz_$t" "build-fuzz/corpus/$t" "fuzz/corpus/$t" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="${maxlen[$t]:-4096}" \
    -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$t-" >"build-fuzz/fuzz_$t.log" 2>&1 &
  pids+=($!)
done

failed=0
passed=0
for i in "${!targets[@]}"; do
  t="${targets[$i]}"
  if wait "${pids[$i]}"; then status=ok; passed=$((passed + 1)); else status=FAILED; failed=$((failed + 1)); fi
  log="build-fuzz/fuzz_$t.log"
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  time=$(sed -n 's/.*Done \([0-9]*\) runs in \([0-9]*\) second.*/\2/p' "$log")
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  printf 'fuzz_%-9s %-6s executions %-9s cov %-6s ft %-6s seconds %s\n' \
    "$t" "$status" "${execs:-?}" "${cov:-?}" "${ft:-?}" "${time:-?}"
  [ "$status" = ok ] || { echo "--- $log:"; tail -60 "$log"; }
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
