#!/bin/bash
# Opens a file in each editor given, under an X server, then types at its end, pages, and turns
# the mouse wheel with X events, and reports the editors' own figures side by side: wall time
# until the window is mapped and until its first screen of text is painted (bench/first_paint.py),
# the CPU used by then, the CPU per keystroke, per Page Down and per wheel notch (each with its
# repaint), all as CPU of the whole process tree from /proc/PID/stat, and the peak memory. The
# editors are taken in turn, ROUNDS times (5), and each figure is the median of the rounds:
#   bench/surface_x11.sh DISPLAY FILE [NAME=]COMMAND...
# e.g. bench/surface_x11.sh :112 line.html wrap=build/ui/app/orvanel "kate -n" featherpad
# A COMMAND is split at blanks; NAME labels it (default: the program's name). Our editor reads
# word wrap and colouring from main.ini beside its executable: give a copy per setting.
set -euo pipefail
export DISPLAY=$1
file=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
rounds=${ROUNDS:-5}
keys=${KEYS:-200}
pages=${PAGES:-50}
notches=${NOTCHES:-100}
limit=${LIMIT:-120}
tick=$(getconf CLK_TCK)
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

tree() { # a process and its descendants
    echo "$1"
    local child
    for child in $(pgrep -P "$1" 2>/dev/null || true); do tree "$child"; done
}

cpu_ms() { # utime + stime of a process tree, and what its reaped children used, in milliseconds
    local pid total=0
    for pid in $(tree "$1"); do
        total=$(awk -v t="$tick" -v s="$total" '{ sub(/^.*\) /, ""); print s + ($12 + $13 + $14 + $15) * 1000 / t }' \
            "/proc/$pid/stat" 2>/dev/null || echo "$total")
    done
    echo "$total"
}

per() { awk -v a="$1" -v b="$2" -v n="$3" 'BEGIN { printf "%.2f", (b - a) / n }'; }

run() { # NAME COMMAND...: one round of one editor; appends a line of figures to its results
    local name=$1
    shift
    local pid mapped painted window before per_key per_page per_notch
    # Each start gets a data folder of its own: the text left unsaved by the kill of the last
    # run would otherwise be offered back in a dialog at the next start.
    local data
    data=$(mktemp -d -p "$results")
    read -r pid mapped painted < <(XDG_DATA_HOME=$data python3 "$here/first_paint.py" "$limit" "$@" "$file")
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | tail -1 || true)
    if [ -z "$window" ]; then
        kill -9 "$pid" 2>/dev/null || true
        echo "$name: no window after $limit s" >&2
        return
    fi
    # The editor goes idle after its first screen; what it has used by then is the load.
    sleep 2
    local loaded
    loaded=$(cpu_ms "$pid")
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))

    xdotool key --delay 5 ctrl+End
    sleep 1
    before=$(cpu_ms "$pid")
    for ((i = 0; i < keys; i++)); do xdotool key --delay 0 a; done
    sleep 1
    per_key=$(per "$before" "$(cpu_ms "$pid")" "$keys")

    xdotool key --delay 5 ctrl+Home
    sleep 1
    before=$(cpu_ms "$pid")
    for ((i = 0; i < pages; i++)); do xdotool key --delay 0 Next; done
    sleep 1
    per_page=$(per "$before" "$(cpu_ms "$pid")" "$pages")

    # One notch first: leaving the top may change how a bar looks, once.
    xdotool click 5
    sleep 1
    before=$(cpu_ms "$pid")
    xdotool click --repeat "$notches" --delay 20 5
    sleep 1
    per_notch=$(per "$before" "$(cpu_ms "$pid")" "$notches")
    local peak
    peak=$(awk '/VmHWM/ { print int($2 / 1024) }' "/proc/$pid/status")
    # A modified document would make the editor ask before closing.
    kill -9 $(tree "$pid") 2>/dev/null || true
    echo "$mapped $painted $loaded $per_key $per_page $per_notch $peak" >>"$results/$name"
}

names=()
commands=()
for entry in "$@"; do
    if [[ $entry =~ ^([A-Za-z0-9_.-]+)=(.*)$ ]]; then
        names+=("${BASH_REMATCH[1]}")
        commands+=("${BASH_REMATCH[2]}")
    else
        names+=("$(basename "${entry%% *}")")
        commands+=("$entry")
    fi
done
for ((round = 0; round < rounds; round++)); do
    for ((e = 0; e < ${#names[@]}; e++)); do
        run "${names[e]}" ${commands[e]}
    done
done

printf '%s, medians of %d rounds (CPU of the whole process tree)\n' "$(basename "$file")" "$rounds"
printf '%-12s %8s %8s %9s %9s %9s %9s %7s\n' editor window paint 'load cpu' 'key' 'page' 'notch' peak
printf '%-12s %8s %8s %9s %9s %9s %9s %7s\n' '' ms ms ms 'cpu ms' 'cpu ms' 'cpu ms' MiB
for name in "${names[@]}"; do
    [ -f "$results/$name" ] || continue
    awk -v name="$name" '
        function median(column,    n, i, j, t, v) {
            n = 0
            for (i = 1; i <= NR; i++) if (cell[i, column] != "-") v[++n] = cell[i, column]
            if (n == 0) return "-"
            for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
            return v[int((n + 1) / 2)]
        }
        { for (c = 1; c <= NF; c++) cell[NR, c] = $c }
        END { printf "%-12s %8s %8s %9s %9s %9s %9s %7s\n", name, median(1), median(2), median(3), median(4), median(5), median(6), median(7) }
    ' "$results/$name"
done
