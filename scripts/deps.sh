# Debian packages the build and the tests need; sourced by run.sh and test.sh.
# Installs only what is missing, with apt-get as root or through sudo.

ORVANEL_BUILD_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-translations-l10n libqt6svg6 libgl-dev libx11-dev libfontconfig-dev libpcre2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libhunspell-dev
)
# What the tests run against: real tools for interoperability (iconv, uudecode, RTF readers,
# pdftotext, qpdf, compare), the freedesktop tools of the help, association and install tests, lintian for the
# package, a display and a window manager for the installed editor and the dialogs' placement, and
# font families with known face names for the layout and font-dialog tests.
ORVANEL_TEST_PACKAGES=(
  libc-bin sharutils unrtf pandoc poppler-utils qpdf imagemagick
  xdg-utils file shared-mime-info desktop-file-utils appstream dpkg-dev util-linux lintian
  xvfb xdotool openbox x11-utils
  fonts-dejavu-core fonts-liberation
  hunspell-ru hunspell-en-us
)
# The libFuzzer targets (scripts/fuzz.sh): clang and its fuzzer runtime.
ORVANEL_FUZZ_PACKAGES=(
  clang libclang-rt-14-dev
)

orvanel_missing_packages() {
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      printf '%s\n' "$package"
    fi
  done
}

orvanel_install() {
  local missing
  mapfile -t missing < <(orvanel_missing_packages "$@")
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo="sudo"
    else
      echo "Missing packages (${missing[*]}) and no root rights to install them." >&2
      return 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq || return 1
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" || return 1
}
