#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless: in the
# plain build; then every fuzz target for VARROW_FUZZ_SECONDS (default 30)
# seconds; then the whole suite again under AddressSanitizer, LeakSanitizer
# and UndefinedBehaviorSanitizer, where any report fails its test. The
# sanitizer run's ctest summary closes the output.
set -euo pipefail
cd "$(dirname "$0")/.."
export QT_QPA_PLATFORM=offscreen
scripts/setup.sh build -DVARROW_WERROR=ON
ctest --test-dir build --no-tests=error --output-on-failure --parallel "$(nproc)"

scripts/fuzz.sh "${VARROW_FUZZ_SECONDS:-30}"

scripts/setup.sh build-asan -DVARROW_SANITIZE=ON -DVARROW_WERROR=ON
# LeakSanitizer cannot work under ptrace (a debugger, some containers).
leaks=1
probe=$(ASAN_OPTIONS=detect_leaks=1 build-asan/bin/lsan_probe 2>&1 || true)
if ! grep -q "detected memory leaks" <<<"$probe"; then
  echo "LeakSanitizer does not work on this machine: the sanitizer run checks no leaks"
  leaks=0
fi
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=$leaks:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
ctest --test-dir build-asan --no-tests=error --output-on-failure --parallel "$(nproc)"

