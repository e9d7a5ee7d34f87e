#!/usr/bin/env bash
# The regular-expression search beside pcre2grep and grep -P, which read the same 64 MiB
# Windows-1251 document with the system's ru_RU.CP1251 locale (made here with localedef), then the
# search module's own benchmark (plain and regular-expression search in the same run) and the
# editor's find-next and "Заменить все" with a regular expression:
#   bench/regex_compare.sh [RUNS]
# Prints medians in milliseconds.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
orvanel_install hyperfine pcre2-utils grep libc-bin locales

runs=${1:-7}
work=$(mktemp -d /tmp/orvanel-regex-XXXXXX)
trap 'rm -rf "$work"' EXIT

cmake --preset bench >/dev/null
cmake --build --preset bench --target regex_search_bench search_press >/dev/null
bench="$PWD/build/bench/bench"
"$bench/regex_search_bench" --document "$work/doc.txt"

mkdir -p "$work/locale"
localedef -i ru_RU -f CP1251 "$work/locale/ru_RU.CP1251" >/dev/null 2>&1 ||
    { echo "localedef cannot make ru_RU.CP1251" >&2; exit 1; }
cp1251() { printf '%s' "$1" | iconv -f UTF-8 -t CP1251; }
literal=$(cp1251 'заключение')
surnames=$(cp1251 '\b[А-Я][а-я]+ов\b')
printf '%s' "$literal" >"$work/literal.pat"
printf '%s' "$surnames" >"$work/surnames.pat"

cd "$work"
export LOCPATH="$work/locale"
export LC_ALL=ru_RU.CP1251
echo "every surname: pcre2grep $(pcre2grep -o -f surnames.pat doc.txt | wc -l)," \
    "grep -P $(grep -oP -f surnames.pat doc.txt | wc -l)"
# GNU grep stops at the first match when its output is /dev/null: each writes to a file.
hyperfine -S bash --warmup 1 --runs "$runs" --style none --export-json times.json \
    -n "pcre2grep -i, literal near the end" "pcre2grep -i -c -f literal.pat doc.txt >out" \
    -n "grep -P -i, literal near the end" "grep -P -i -c -f literal.pat doc.txt >out" \
    -n "pcre2grep -c, lines with a surname" "pcre2grep -c -f surnames.pat doc.txt >out" \
    -n "grep -P -c, lines with a surname" "grep -P -c -f surnames.pat doc.txt >out" \
    -n "pcre2grep -o, every surname" "pcre2grep -o -f surnames.pat doc.txt >out" \
    -n "grep -P -o, every surname" "grep -oP -f surnames.pat doc.txt >out" >/dev/null
python3 - <<'PY'
import json
for r in json.load(open("times.json"))["results"]:
    print(f'{r["command"]:40s} {r["median"] * 1000:8.1f} ms')
PY
unset LC_ALL LOCPATH

"$bench/regex_search_bench" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only \
    --benchmark_format=console 2>/dev/null | grep -E '_median|^Benchmark'
export QT_QPA_PLATFORM=offscreen
echo "the editor, plain:"
"$bench/search_press" doc.txt "$(printf '%s' "$literal" | iconv -f CP1251 -t UTF-8)"
echo "the editor, regular expression:"
"$bench/search_press" doc.txt "$(printf '%s' "$literal" | iconv -f CP1251 -t UTF-8)" regex
echo "the editor, every surname:"
"$bench/search_press" doc.txt "$(printf '%s' "$surnames" | iconv -f CP1251 -t UTF-8)" regex
