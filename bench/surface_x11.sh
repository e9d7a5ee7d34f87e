#!/bin/bash
# Opens a file in an editor under an X server, then types and pages through it with X key events,
# and reports the editor's own figures from /proc: wall time until its window shows and the CPU
# it used by then, the CPU per keystroke and per Page Down (each with its repaint), and the peak
# memory. The same steps run for any editor given, so peers are measured in the same run:
#   bench/surface_x11.sh DISPLAY FILE EDITOR [ARGS...]
# e.g. bench/surface_x11.sh :112 big.txt build/ui/app/orvanel
#      bench/surface_x11.sh :112 big.txt kate -n
set -euo pipefail
export DISPLAY=$1
file=$2
shift 2
keys=${KEYS:-200}
pages=${PAGES:-100}
tick=$(getconf CLK_TCK)

cpu_ms() { # utime + stime of a process, in milliseconds
    awk -v t="$tick" '{ sub(/^.*\) /, ""); print ($12 + $13) * 1000 / t }' "/proc/$1/stat"
}

start=$(date +%s%N)
"$@" "$file" >/dev/null 2>&1 &
pid=$!
trap 'kill -9 $pid 2>/dev/null || true' EXIT INT TERM
window=
limit=${LIMIT:-120}
until [ -n "$window" ]; do
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -1 || true)
    if (( ($(date +%s%N) - start) / 1000000000 >= limit )); then
        printf '%-12s no window after %d s\n' "$(basename "$1")" "$limit"
        exit 0
    fi
    sleep 0.01
done
shown=$(( ($(date +%s%N) - start) / 1000000 ))
# The window shows the first screen once the editor goes idle after mapping it.
sleep 0.3
xdotool windowfocus --sync "$window" 2>/dev/null || true
before_idle=$(cpu_ms "$pid")
sleep 2
idle=$(awk -v a="$before_idle" -v b="$(cpu_ms "$pid")" 'BEGIN { print b - a }')
loaded=$(cpu_ms "$pid")

xdotool key --delay 5 ctrl+End
sleep 1
before=$(cpu_ms "$pid")
for ((i = 0; i < keys; i++)); do xdotool key --delay 0 a; done
sleep 1
after=$(cpu_ms "$pid")
per_key=$(awk -v a="$before" -v b="$after" -v n="$keys" 'BEGIN { printf "%.2f", (b - a) / n }')

xdotool key --delay 5 ctrl+Home
sleep 1
before=$(cpu_ms "$pid")
for ((i = 0; i < pages; i++)); do xdotool key --delay 0 Next; done
sleep 1
after=$(cpu_ms "$pid")
per_page=$(awk -v a="$before" -v b="$after" -v n="$pages" 'BEGIN { printf "%.2f", (b - a) / n }')
peak=$(awk '/VmHWM/ { print int($2 / 1024) }' "/proc/$pid/status")
if [ -n "${SHOT:-}" ]; then
    import -window root "$SHOT"
fi
# A modified document would make the editor ask before closing.
kill -9 "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
printf '%-12s window %6d ms  cpu at load %6.0f ms  idle 2 s %4.0f ms  key %6s ms  page %6s ms  peak %5d MiB\n' \
    "$(basename "$1")" "$shown" "$loaded" "$idle" "$per_key" "$per_page" "$peak"
