#!/usr/bin/env bash
# Whole-process timings of orvanel-fx beside the standard tools, on one Windows-1251 text, and the
# peak memory of every streaming command on a large input.
#   bench/transform_cli_bench.sh [RUNS] [SIZE_MIB] [BIG_MIB]
# Prints medians in milliseconds (hyperfine, outputs to /dev/null) and max RSS in KiB.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
orvanel_install hyperfine xxd coreutils libc-bin sharutils time

runs=${1:-15}
size_mib=${2:-64}
big_mib=${3:-1024}
work=$(mktemp -d /tmp/orvanel-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

cmake --preset bench >/dev/null
cmake --build --preset bench --target orvanel-fx >/dev/null
fx="$PWD/build/bench/cli/orvanel-fx"

# Octal escapes for tr of a byte string read on standard input.
octal_set() { od -An -v -to1 | tr -s ' \n' ' ' | sed 's/ *$//; s/^ //; s/ /\\/g; s/^/\\/'; }

# Random bytes mapped onto Windows-1251 prose: Cyrillic letters thrice, blanks, punctuation and
# line breaks, so that every byte value of the text is one a Russian text has.
text_map() {
    local letters
    letters=$(printf '%s' "$(for b in $(seq 192 255); do printf '\\%03o' "$b"; done)")
    printf '%s%s%s' "$letters" "$letters" "$letters"
    printf '%.0s ' $(seq 50)
    printf ',.,.:;!?\r\n\r\n\270\250'
}
make_text() { head -c "$1" /dev/urandom | tr '\000-\377' "$(text_map)"; }

make_text $((size_mib << 20)) >"$work/text.txt"
high=$(for b in $(seq 128 255); do printf "\\$(printf '%03o' "$b")"; done)
printf '%s' "$high" | octal_set >"$work/from.set"
printf '%s' "$high" | "$fx" win-to-koi | octal_set >"$work/to.set"
"$fx" win-to-koi "$work/text.txt" | cmp -s - <(iconv -f CP1251 -t KOI8-R "$work/text.txt") ||
    { echo "win-to-koi and iconv disagree on the text" >&2; exit 1; }

cd "$work"
hyperfine -S bash --warmup 2 --runs "$runs" --style none --export-json times.json \
    -n "orvanel-fx win-to-koi" "$fx win-to-koi text.txt" \
    -n "iconv -f CP1251 -t KOI8-R" "iconv -f CP1251 -t KOI8-R text.txt" \
    -n "tr (the same table)" "tr \"\$(cat from.set)\" \"\$(cat to.set)\" < text.txt" \
    -n "orvanel-fx base64-encode" "$fx base64-encode text.txt" \
    -n "base64 -w0" "base64 -w0 text.txt" \
    -n "orvanel-fx hex" "$fx hex text.txt" \
    -n "xxd -p" "xxd -p text.txt" \
    -n "orvanel-fx uue-encode" "$fx uue-encode text.txt" \
    -n "uuencode" "uuencode text.txt text.txt" >/dev/null 2>&1

echo "Whole-process medians on a ${size_mib} MiB Windows-1251 text, $runs runs:"
paste <(grep -o '"command": "[^"]*"' times.json | sed 's/"command": "//; s/"$//') \
      <(grep -o '"median": [0-9.e-]*' times.json | awk '{printf "%.1f ms\n", $2 * 1000}') |
    awk -F'\t' '{printf "  %-50s %s\n", $1, $2}'

echo "Peak memory on a ${big_mib} MiB input (max RSS):"
make_text $((big_mib << 20)) >big.txt
"$fx" base64-encode big.txt >big.b64
"$fx" uue-encode big.txt >big.uue
"$fx" xxe-encode big.txt >big.xxe
printf 'Kl1' >code
rss() {
    local name=$1
    shift
    /usr/bin/time -f '%M' -o rss.txt "$@" >/dev/null
    printf '  %-50s %s KiB\n' "$name" "$(cat rss.txt)"
}
for command in win-to-dos dos-to-win win-to-koi koi-to-win win-to-iso iso-to-win base64-encode \
    mime-encode uue-encode xxe-encode hex lower upper delete-blanks xor; do
    rss "$command" "$fx" "$command" big.txt
done
rss "encrypt --code-file" "$fx" encrypt --code-file code big.txt
rss "base64-decode" "$fx" base64-decode big.b64
rss "uue-decode" "$fx" uue-decode big.uue
rss "xxe-decode" "$fx" xxe-decode big.xxe
rss "win-to-koi from standard input" bash -c "'$fx' win-to-koi < big.txt"
