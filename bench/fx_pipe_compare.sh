#!/usr/bin/env bash
# Whole-process medians through a pipe, side by side in one run: orvanel-fx against coreutils when
# the output goes into a reader (cat) instead of a file.
#   bench/fx_pipe_compare.sh ORVANEL_FX RUNS FILE
# FILE is any input, e.g. head -c 64M /dev/urandom > /tmp/random-64m.bin
set -euo pipefail
fx=$1
runs=$2
file=$3
high=$(for b in $(seq 128 255); do printf '\\%03o' "$b"; done)
koi=$(printf '%b' "$high" | "$fx" win-to-koi | od -An -v -to1 | tr -s ' \n' ' ' |
      sed 's/ *$//; s/^ //; s/ /\\/g; s/^/\\/')

# Wall time in microseconds of one run of the pipeline, the reader's output discarded.
time_us() {
    local start end
    start=${EPOCHREALTIME/./}
    bash -c "$1 | cat >/dev/null"
    end=${EPOCHREALTIME/./}
    echo $((end - start))
}

median_ms() {
    sort -n | awk '{ t[NR] = $1 } END {
        m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "%.1f", m / 1000 }'
}

compare() {
    local name=$1 ours=$2 peer=$3 a=() b=()
    for ((i = 0; i < runs; i++)); do
        a+=("$(time_us "$ours")")
        b+=("$(time_us "$peer")")
    done
    local a_ms b_ms
    a_ms=$(printf '%s\n' "${a[@]}" | median_ms)
    b_ms=$(printf '%s\n' "${b[@]}" | median_ms)
    printf '%-32s %10s ms %10s ms %7.2fx\n' "$name" "$a_ms" "$b_ms" \
        "$(awk -v a="$a_ms" -v b="$b_ms" 'BEGIN { print a / b }')"
}

printf '%-32s %13s %13s %8s\n' "through a pipe" "orvanel-fx" "peer" "ratio"
compare "base64-encode / base64 -w0" "'$fx' base64-encode '$file'" "base64 -w0 '$file'"
compare "win-to-koi / tr" "'$fx' win-to-koi '$file'" "tr '$high' '$koi' < '$file'"
