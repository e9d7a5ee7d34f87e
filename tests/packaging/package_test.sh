#!/usr/bin/env bash
# Unpacks the Debian package that the package_build test makes with cpack, runs its orvanel-fx on
# a sample and has lintian judge it.
# package_test.sh BUILD_DIR [lintian|skip-lintian]
set -euo pipefail
build=$1
lintian_check=${2:-lintian}
fail() { echo "package_test: $*" >&2; exit 1; }
package=$(ls "$build"/package/orvanel_1.0_*.deb 2>/dev/null | head -n 1)
[ -n "$package" ] || fail "no orvanel_1.0_*.deb in $build/package: build it with cpack -G DEB"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

dpkg-deb --field "$package" Package Version >"$work/fields"
grep -qx 'Package: orvanel' "$work/fields" || fail "package name: $(cat "$work/fields")"
grep -qx 'Version: 1.0' "$work/fields" || fail "package version: $(cat "$work/fields")"
depends=$(dpkg-deb --field "$package" Depends)
for library in libc6 libqt6widgets6 libqt6gui6 libqt6core6; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done

dpkg-deb -x "$package" "$work/root"
grep -q "MIT License" "$work/root/usr/share/doc/orvanel/copyright" || fail "no licence in the package"
# Windows-1251 "Привет" to KOI8-R, byte for byte.
printf '\xcf\xf0\xe8\xe2\xe5\xf2' >"$work/sample.txt"
"$work/root/usr/bin/orvanel-fx" win-to-koi "$work/sample.txt" >"$work/sample.koi"
[ "$(od -An -tx1 "$work/sample.koi" | tr -d ' \n')" = "f0d2c9d7c5d4" ] ||
    fail "orvanel-fx from the package gave $(od -An -tx1 "$work/sample.koi")"
# Clean but for the maintainer's e-mail address, which the project does not publish: the
# Maintainer field and the change log's signature have none.
if [ "$lintian_check" = lintian ]; then
    if command -v lintian >/dev/null 2>&1; then
        lintian --display-info --pedantic --tag-display-limit 0 "$package" 2>/dev/null |
            grep -v -e '^E: orvanel: malformed-contact Maintainer ' \
                -e '^E: orvanel: bogus-mail-host-in-debian-changelog The Orvanel developers <> ' \
                >"$work/lintian" || true
        [ ! -s "$work/lintian" ] || fail "lintian: $(cat "$work/lintian")"
    else
        echo "package_test: lintian is not installed: the package's lint is not checked"
    fi
fi
echo "package_test: $(basename "$package") unpacks, names its licence and its orvanel-fx works"
