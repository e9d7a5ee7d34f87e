#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks what a desktop and Debian expect of the
# layout; then starts the installed editor as a user whose executable directory is not writable and
# sees its settings land in the per-user data directory.
# install_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dest=$work/root
fail() { echo "install_test: $*" >&2; exit 1; }

DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null

for path in \
    usr/bin/orvanel usr/bin/orvanel-fx \
    usr/share/applications/org.orvanel.Orvanel.desktop \
    usr/share/metainfo/org.orvanel.Orvanel.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/orvanel.svg \
    usr/share/man/man1/orvanel.1.gz usr/share/man/man1/orvanel-fx.1.gz \
    usr/share/doc/orvanel/copyright usr/include/orvanel/plugin.h; do
    [ -e "$dest/$path" ] || fail "$path is not installed"
done
[ -x "$dest/usr/bin/orvanel" ] && [ -x "$dest/usr/bin/orvanel-fx" ] || fail "programs not executable"
grep -q "MIT License" "$dest/usr/share/doc/orvanel/copyright" || fail "copyright names no licence"
grep -q "MIT licence" "$dest/usr/include/orvanel/plugin.h" || fail "the plug-in header states no licence"

desktop-file-validate "$dest/usr/share/applications/org.orvanel.Orvanel.desktop" ||
    fail "desktop entry does not validate"
appstreamcli validate --no-net "$dest/usr/share/metainfo/org.orvanel.Orvanel.metainfo.xml" \
    >"$work/appstream.log" 2>&1 || { cat "$work/appstream.log"; fail "metadata does not validate"; }

# The tool runs from where it was installed, and its manual page lists every command of --help.
"$dest/usr/bin/orvanel-fx" --help >"$work/help.txt" || fail "installed orvanel-fx --help failed"
commands=$(sed -n '/^Commands:/,/^$/p' "$work/help.txt" | awk '/^  [^ ]/ {print $1}')
[ -n "$commands" ] || fail "--help lists no command"
zcat "$dest/usr/share/man/man1/orvanel-fx.1.gz" >"$work/orvanel-fx.1"
for command in $commands; do
    grep -qx ".B ${command//-/\\\\-}" "$work/orvanel-fx.1" ||
        fail "the manual page lacks $command"
done
# One section of notes, and no "this text" that on the page would mean the page.
[ "$(grep -c '^\.SH NOTES' "$work/orvanel-fx.1")" -eq 1 ] || fail "orvanel-fx(1) has not one NOTES section"
! grep -q 'this text' "$work/orvanel-fx.1" || fail "orvanel-fx(1) calls itself \"this text\""
printf 'Privet\r\n' | "$dest/usr/bin/orvanel-fx" base64-encode >"$work/out.b64" ||
    fail "installed orvanel-fx base64-encode failed"
[ "$(cat "$work/out.b64")" = "UHJpdmV0DQo=" ] || fail "installed orvanel-fx gave $(cat "$work/out.b64")"

# The installed editor: its own directory is not writable, so its files go to the user's data
# directory, and its manual is the installed one. Root may write anywhere, so as root the editor
# runs as an unprivileged account. It runs on a display of its own, where the test presses its
# help button; the desktop's opener is a stand-in that notes what it was asked to open.
[ -f "$dest/usr/share/orvanel/ORVHelp.html" ] || fail "the manual is not installed"
home=$work/home
mkdir -p "$home" "$work/bin"
mkdir -m 700 "$home/run"
opened=$work/opened.txt
printf '#!/bin/sh\necho "$@" >>"%s"\n' "$opened" >"$work/bin/xdg-open"
chmod 755 "$work/bin/xdg-open"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
    chown -R nobody "$home"
    touch "$opened" && chmod 666 "$opened"
    chmod 755 "$work"
    run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
else
    chmod a-w "$dest/usr/bin"
fi
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x800x24 -ac -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
read -r -t 10 display <&"$display_fd" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
# Starts the installed editor with the home folder $1 and its output in $2, run as the rest of the
# arguments say; sets pid, and window once it shows. A loaded X server now and then refuses a
# connection: the editor then ends before its window, and is started again. Under the
# sanitizers' build, their options (the leak checker's list of system libraries) pass.
start_editor() {
    local editor_home=$1 log=$2 attempt
    shift 2
    for attempt in 1 2 3; do
        env -i PATH="$work/bin:/usr/bin:/bin" HOME="$editor_home" XDG_RUNTIME_DIR="$home/run" \
            DISPLAY=":$display" ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} \
            "$@" "$dest/usr/bin/orvanel" >"$log" 2>&1 &
        pid=$!
        window=
        for _ in $(seq 100); do
            window=$(DISPLAY=":$display" xdotool search --all --onlyvisible --pid "$pid" \
                --name '^Orvanel' 2>/dev/null | head -n 1) && [ -n "$window" ] && return
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -0 "$pid" 2>/dev/null && return
        wait "$pid" || true
        grep -q "could not connect to display" "$log" && [ "$attempt" -lt 3 ] || return 0
    done
}
start_editor "$home" "$work/orvanel.log" "${run_as[@]}"
[ -n "$window" ] || { cat "$work/orvanel.log"; fail "the installed editor showed no window"; }
sleep 0.5
# The help button, the last of the tool bar, where the window's default place puts it.
DISPLAY=":$display" xdotool mousemove --window "$window" 411 38 click 1
for _ in $(seq 50); do
    [ -s "$opened" ] && break
    sleep 0.1
done
grep -qx "file://$dest/usr/share/orvanel/ORVHelp.html" "$opened" ||
    fail "the help button opened '$(cat "$opened")', not the installed manual"
# Ended as a session manager ends it.
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
chmod -R u+w "$dest" 2>/dev/null || true
[ "$status" -eq 0 ] || { cat "$work/orvanel.log"; fail "orvanel exited with $status after SIGTERM"; }
ini=$home/.local/share/Orvanel/main.ini
[ -f "$ini" ] || fail "no main.ini in the per-user data directory"
grep -q '^EdWidth=' "$ini" || fail "main.ini lacks the window's size: $(cat "$ini")"
[ ! -e "$dest/usr/bin/main.ini" ] || fail "main.ini written beside the installed executable"

# Root owns the installed program's folder too, and still gets a directory of its own.
if [ "$(id -u)" -eq 0 ]; then
    root_home=$work/root-home
    mkdir -p "$root_home"
    start_editor "$root_home" "$work/orvanel-root.log"
    [ -n "$window" ] || { cat "$work/orvanel-root.log"; fail "root's editor showed no window"; }
    sleep 0.5
    kill -TERM "$pid"
    wait "$pid" || true
    [ -f "$root_home/.local/share/Orvanel/main.ini" ] || fail "root's main.ini is not in its data directory"
    [ "$(stat -c %a "$root_home/.local/share/Orvanel")" = 700 ] || fail "root's data directory is not 0700"
    [ ! -e "$dest/usr/bin/main.ini" ] || fail "root's main.ini written beside the installed executable"
fi
echo "install_test: layout, validators, orvanel-fx, the installed manual and the per-user settings are right"
