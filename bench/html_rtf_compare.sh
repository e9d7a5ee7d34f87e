#!/usr/bin/env bash
# Whole-process medians, side by side in one run: `orvanel-fx html-to-rtf` against
# `highlight -O rtf` on the same HTML pages.
#   bench/html_rtf_compare.sh ORVANEL_FX RUNS PAGE...
# ORVANEL_FX is build/bench/cli/orvanel-fx; pages come from bench/html_rtf_page.py, e.g.
#   bench/html_rtf_page.py 1048576 /tmp/page-1m.html; bench/html_rtf_page.py 8388608 /tmp/page-8m.html
set -euo pipefail
fx=$1
runs=$2
shift 2

# Wall time in microseconds of one run of the command, output discarded; the clock is bash's own,
# so that no extra process is timed.
time_us() {
    local start end
    start=${EPOCHREALTIME/./}
    "$@" >/dev/null
    end=${EPOCHREALTIME/./}
    echo $((end - start))
}

median_ms() {
    sort -n | awk '{ t[NR] = $1 } END {
        m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "%.1f", m / 1000 }'
}

printf '%-14s %10s %14s %16s %8s\n' page bytes "engine ms" "highlight ms" ratio
for page in "$@"; do
    # The two programs take turns, so that both meet the same load on the machine.
    engine=() peer=()
    for ((i = 0; i < runs; i++)); do
        engine+=("$(time_us "$fx" html-to-rtf "$page")")
        peer+=("$(time_us highlight -O rtf -S html -i "$page")")
    done
    engine_ms=$(printf '%s\n' "${engine[@]}" | median_ms)
    peer_ms=$(printf '%s\n' "${peer[@]}" | median_ms)
    printf '%-14s %10d %14s %16s %7.1fx\n' "$(basename "$page")" "$(stat -c %s "$page")" \
        "$engine_ms" "$peer_ms" "$(awk -v a="$engine_ms" -v b="$peer_ms" 'BEGIN { print b / a }')"
done
