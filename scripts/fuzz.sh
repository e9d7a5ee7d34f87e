#!/usr/bin/env bash
# Builds the libFuzzer targets (preset fuzz) and runs every one of them at once for SECONDS
# (600 unless given), each on a corpus of its own under build/fuzz/corpus/. Logs, and the input
# of any finding, go to build/fuzz/logs/; the summary lists executions and findings per target.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
orvanel_install "${ORVANEL_FUZZ_PACKAGES[@]}"

# Only the fuzz targets: the tests are built and run by test.sh with the default compiler.
cmake --preset fuzz -DORVANEL_TESTS=OFF >/dev/null
cmake --build --preset fuzz -j 6
seconds=${1:-600}
mkdir -p build/fuzz/corpus build/fuzz/logs
pids=()
for fuzzer in build/fuzz/fuzz/*_fuzzer; do
  name=$(basename "$fuzzer")
  mkdir -p "build/fuzz/corpus/$name"
  "$fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="build/fuzz/logs/$name-" "build/fuzz/corpus/$name" \
    >"build/fuzz/logs/$name.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
for log in build/fuzz/logs/*.log; do
  runs=$(grep -m1 '^stat::number_of_executed_units' "$log" | awk '{print $2}')
  findings=$(grep -c '^==[0-9]*==ERROR\|^SUMMARY' "$log" || true)
  echo "$(basename "$log" .log): ${runs:-?} executions, ${findings} findings"
done
exit $status
