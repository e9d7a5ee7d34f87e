#!/bin/bash
# Opening the same 64 MiB of Russian text as UTF-8 and as Windows-1251: the editor's open command
# (its format found, decoded with the check that it saves back, loaded) as open_file measures it,
# then the whole program and Kate under an X server, each from start until its window shows and
# until it is idle, with its peak memory (surface_x11.sh):
#   bench/open_encodings.sh DISPLAY [BUILD]     (BUILD: build/bench, made with --preset bench)
set -euo pipefail
display=$1
build=${2:-build/bench}
runs=${RUNS:-5}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Lines of a letter until there are 64 MiB of UTF-8, and the same text in Windows-1251.
line='Вчера вечером мы долго гуляли по набережной, и погода стояла тёплая, хотя по утрам над рекой поднимался туман. Ёлки в парке уже нарядили к празднику.'
printf '%s\n' "$line" > "$work/lines.txt"
while [ "$(stat -c %s "$work/lines.txt")" -lt $((64 << 20)) ]; do
    cat "$work/lines.txt" "$work/lines.txt" > "$work/twice.txt"
    mv "$work/twice.txt" "$work/lines.txt"
done
head -c $((64 << 20)) "$work/lines.txt" | head -n -1 > "$work/utf8.txt"
rm "$work/lines.txt"
"$build/cli/orvanel-fx" convert --from utf-8 --to windows-1251 "$work/utf8.txt" > "$work/win.txt"

for file in utf8 win; do
    echo "== $file.txt, $(($(stat -c %s "$work/$file.txt") >> 20)) MiB"
    QT_QPA_PLATFORM=offscreen "$build/bench/open_file" "$work/$file.txt" "$runs"
done
echo "== whole programs (median of $runs)"
for file in utf8 win; do
    for editor in "$build/app/orvanel" kate; do
        if ! command -v "$editor" >/dev/null; then
            echo "$editor is not installed"
            continue
        fi
        args=()
        [ "$editor" = kate ] && args=(-n)
        for ((i = 0; i < runs; i++)); do
            KEYS=0 PAGES=0 "$here/surface_x11.sh" "$display" "$work/$file.txt" "$editor" "${args[@]}"
        done | sort -k3 -n | sed -n "$(((runs + 1) / 2))p" |
            sed -E "s/ +key .* page +[^ ]+ ms//; s/^/$file.txt  /"
    done
done
