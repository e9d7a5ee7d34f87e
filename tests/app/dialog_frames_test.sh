#!/usr/bin/env bash
# The find and options dialogs open with their frame (title bar and border) at the same place the
# first time and every later time, under a real window manager that frames them.
# dialog_frames_test.sh ORVANEL
set -euo pipefail
program=$1
# The editor shows on the display started here, whatever platform the caller's tests use.
unset QT_QPA_PLATFORM
work=$(mktemp -d)
fail() { echo "dialog_frames_test: $*" >&2; exit 1; }
for tool in Xvfb openbox xdotool xwininfo xprop xdpyinfo; do
    command -v "$tool" >/dev/null || { echo "dialog_frames_test: $tool is not installed"; exit 77; }
done
# The program keeps main.ini beside itself: a copy of its own in the temporary directory.
cp "$program" "$work/orvanel"

# A display of its own: the one ORVANEL_TEST_DISPLAY names (":301"), else the first free one.
exec {display_fd}<> <(:)
if [ -n "${ORVANEL_TEST_DISPLAY:-}" ]; then
    Xvfb "$ORVANEL_TEST_DISPLAY" -screen 0 1280x800x24 -ac -nolisten tcp >"$work/xvfb.log" 2>&1 &
    echo "${ORVANEL_TEST_DISPLAY#:}" >&"$display_fd"
else
    Xvfb -displayfd "$display_fd" -screen 0 1280x800x24 -ac -nolisten tcp >"$work/xvfb.log" 2>&1 &
fi
xvfb=$!
pids=("$xvfb")
trap 'kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
read -r -t 10 display <&"$display_fd" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$display"
for _ in $(seq 50); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
HOME=$work openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=("$!")
# A window mapped before the window manager has taken over the screen is never shown.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
HOME=$work XDG_RUNTIME_DIR=$work "$work/orvanel" >"$work/orvanel.log" 2>&1 &
pids+=("$!")

# The one visible window whose title is $1, waited for.
window_named() {
    local id
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [ -n "$id" ] &&
            { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
# The screen position of a window's frame: its client area less the frame's border and title.
frame_of() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {ax=$NF} /Absolute upper-left Y/ {ay=$NF}
        /Relative upper-left X/ {rx=$NF} /Relative upper-left Y/ {ry=$NF}
        END {print ax - rx "," ay - ry}'
}
gone() {
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

# Opens the dialog titled $1 with $2 and waits for it. On a busy machine a key can reach the
# main window before it takes input: the opening is tried again a few times.
opened() {
    local id
    for _ in 1 2 3 4 5; do
        xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
        $2
        for _ in $(seq 80); do
            id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) && [ -n "$id" ] &&
                { echo "$id"; return 0; }
            sleep 0.1
        done
    done
    return 1
}

# Closes the dialog titled $1 (window $2) with Escape, tried again as the opening is.
closed() {
    for _ in 1 2 3 4 5; do
        xdotool windowactivate --sync "$2" >/dev/null 2>&1 || true
        xdotool key --clearmodifiers Escape
        gone "$1" && return 0
    done
    return 1
}

main=$(window_named '^Orvanel') || fail "the main window did not open: $(cat "$work/orvanel.log")"
sleep 0.5
# Opens a dialog three times ($2 opens it), each time noting where its frame stood, then closes it.
frames_of() {
    local title=$1 open=$2 frames=() dialog
    for _ in 1 2 3; do
        dialog=$(opened "$title" "$open") || fail "\"$title\" did not open"
        sleep 0.5
        frames+=("$(frame_of "$dialog")")
        closed "$title" "$dialog" || fail "\"$title\" did not close"
    done
    echo "${frames[*]}"
}
open_find() { xdotool key --clearmodifiers ctrl+f; }
# The options button of the tool bar, the twelfth picture from the left.
open_options() { xdotool mousemove --window "$main" 338 38 click 1; }

find_frames=$(frames_of '^Найти$' open_find)
options_frames=$(frames_of '^Настройка' open_options)
for frames in "$find_frames" "$options_frames"; do
    read -r first second third <<<"$frames"
    [ "$first" = "$second" ] && [ "$second" = "$third" ] ||
        fail "a dialog opened at different places: $frames"
done
echo "find dialog frames: $find_frames; options dialog frames: $options_frames"
