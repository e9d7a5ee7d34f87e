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
    usr/share/man/man1/orvanel.1 usr/share/man/man1/orvanel-fx.1 \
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
for command in $commands; do
    grep -qx ".B ${command//-/\\\\-}" "$dest/usr/share/man/man1/orvanel-fx.1" ||
        fail "the manual page lacks $command"
done
printf 'Privet\r\n' | "$dest/usr/bin/orvanel-fx" base64-encode >"$work/out.b64" ||
    fail "installed orvanel-fx base64-encode failed"
[ "$(cat "$work/out.b64")" = "UHJpdmV0DQo=" ] || fail "installed orvanel-fx gave $(cat "$work/out.b64")"

# The installed editor: its own directory is not writable, so its files go to the user's data
# directory. Root may write anywhere, so as root the editor runs as an unprivileged account.
home=$work/home
mkdir -p "$home"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
    chown -R nobody "$home"
    chmod 755 "$work"
    run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
else
    chmod a-w "$dest/usr/bin"
fi
env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen \
    "${run_as[@]}" "$dest/usr/bin/orvanel" >"$work/orvanel.log" 2>&1 &
pid=$!
# Started: it has made its data directory. Then ended as a session manager ends it.
for _ in $(seq 100); do
    [ -d "$home/.local/share/Orvanel" ] && break
    sleep 0.1
done
sleep 0.5
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
chmod -R u+w "$dest" 2>/dev/null || true
[ "$status" -eq 0 ] || { cat "$work/orvanel.log"; fail "orvanel exited with $status after SIGTERM"; }
ini=$home/.local/share/Orvanel/main.ini
[ -f "$ini" ] || fail "no main.ini in the per-user data directory"
grep -q '^EdWidth=' "$ini" || fail "main.ini lacks the window's size: $(cat "$ini")"
[ ! -e "$dest/usr/bin/main.ini" ] || fail "main.ini written beside the installed executable"
echo "install_test: layout, validators, orvanel-fx and the per-user settings are right"
