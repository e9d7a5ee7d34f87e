#!/usr/bin/env bash
# Prints the same Windows-1251 prose to PDF with two builds of bench/print_document in turn (so
# that both meet the same load on the machine) and gives the medians of the wall time, the CPU time
# and the peak memory, with the load average before each round.
#   bench/print_compare.sh OLD_PRINT_DOCUMENT NEW_PRINT_DOCUMENT [RUNS] [SIZE_MIB]
# The builds are build/bench/bench/print_document of two worktrees (cmake --preset bench).
set -euo pipefail
old=$1
new=$2
runs=${3:-3}
size_mib=${4:-64}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../scripts/deps.sh"
orvanel_install time poppler-utils python3
work=$(mktemp -d /tmp/orvanel-print-XXXXXX)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

"$here/print_prose.py" $((size_mib << 20)) "$work/prose.txt"
echo "${size_mib} MiB, $(wc -l <"$work/prose.txt") lines"

# One run: wall seconds, CPU seconds, peak KiB.
measure() {
    /usr/bin/time -f '%e %U %S %M' -o "$work/time.txt" "$1" "$work/prose.txt" "$work/out.pdf" \
        >/dev/null 2>&1
    awk '{ printf "%s %.2f %s\n", $1, $2 + $3, $4 }' "$work/time.txt"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/old.txt"
: >"$work/new.txt"
for ((i = 1; i <= runs; i++)); do
    echo "round $i, load average $(cut -d' ' -f1-3 /proc/loadavg)"
    measure "$old" | tee -a "$work/old.txt" | sed 's/^/  old: /'
    measure "$new" | tee -a "$work/new.txt" | sed 's/^/  new: /'
done
pages=$(pdfinfo "$work/out.pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }')
echo "the new build's PDF: ${pages:-?} pages, $(($(stat -c %s "$work/out.pdf") >> 20)) MiB"
printf '%-4s %10s %10s %12s\n' "" "wall s" "CPU s" "peak MB"
for build in old new; do
    printf '%-4s %10s %10s %12s\n' "$build" \
        "$(cut -d' ' -f1 "$work/$build.txt" | median)" \
        "$(cut -d' ' -f2 "$work/$build.txt" | median)" \
        "$(cut -d' ' -f3 "$work/$build.txt" | median | awk '{ printf "%.1f", $1 * 1024 / 1e6 }')"
done
