#!/usr/bin/env bash
# test.sh [--quick]: installs what is missing, builds and runs every test.
#   lane 1: the normal build and every test (a headless play-through of the game is one of them), then
#           the main test binaries whole, shuffled and twice over (ZEMBA_TEST_SEED=N replays an order);
#   lane 2: AddressSanitizer + UndefinedBehaviorSanitizer, every test;
#   lane 3: ThreadSanitizer on the plain-thread job back end, the threaded tests.
# --quick runs lane 1 only.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"

quick=0
[ "${1:-}" = "--quick" ] && quick=1
strict=(-DZEMBA_WARNINGS_AS_ERRORS=ON)
jobs="$(nproc)"

echo "== lane 1: build and test"
"$root/scripts/build.sh" "$root/build" "${strict[@]}"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs" --timeout 300
# ctest gives every test a process of its own, which hides tests that lean on each other's state. Left
# out here, as they share nothing in this process: the kill tests (they fork two hundred times) and the
# runs of the game binary itself (each a process of its own, already run once above).
seed="${ZEMBA_TEST_SEED:-$(shuf -i 1-99999 -n 1)}"
echo "== lane 1: main test binaries whole, shuffled, twice (seed $seed; ZEMBA_TEST_SEED=$seed replays it)"
for binary in zemba_tests zemba_threaded_tests; do
  timeout 300 "$root/build/tests/$binary" --gtest_shuffle --gtest_repeat=2 --gtest_random_seed="$seed" \
    '--gtest_filter=-SaveUtilityCrash.*:PayoutKill.*:ArenaRun.*:AutopilotRun.*:GameLoopRun.*:ReplayRun.*:ReplayRecording.*:StartupReportTest.*:FailedRun.*' \
    --gtest_brief=1
done

[ "$quick" -eq 1 ] && exit 0

echo "== lane 2: address + undefined behaviour sanitizers"
# The benchmarks are built (and so compiled) in lane 1; the sanitizer lanes build only what they run.
BUILD_TYPE=Debug "$root/scripts/build.sh" "$root/build-asan" "${strict[@]}" -DZEMBA_SANITIZE=address -DZEMBA_BUILD_BENCH=OFF
# The screenshots are drawn by the software GL driver, which the sanitizers only slow down: lane 1 checks
# them, and the renderer's own tests run here in process.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" --timeout 600 -E '^Screenshot\.'

echo "== lane 3: thread sanitizer (plain-thread job back end)"
BUILD_TYPE=Debug ZEMBA_TARGETS=zemba_threaded_tests "$root/scripts/build.sh" "$root/build-tsan" "${strict[@]}" \
  -DZEMBA_SANITIZE=thread -DZEMBA_JOBS_BACKEND=threads -DZEMBA_BUILD_BENCH=OFF
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir "$root/build-tsan" --output-on-failure -j "$jobs" --timeout 600 -L threaded
