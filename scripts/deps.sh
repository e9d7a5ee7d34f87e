# Debian packages the build and the tests need; sourced by run.sh and test.sh.
# Installs only what is missing, with apt-get as root or through sudo.

ORVANEL_BUILD_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-translations-l10n libqt6svg6 libgl-dev libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)
# Real tools the interoperability tests compare against.
ORVANEL_TEST_PACKAGES=(
  libc-bin sharutils unrtf
  poppler-utils
  # The freedesktop opener that the help command's end-to-end test goes through.
  xdg-utils file
  # A second RTF reader for orvanel-fx html-to-rtf --portable.
  pandoc
  # Families whose faces are named "Book"/"Oblique" and "Regular"/"Italic", for the font dialog.
  fonts-dejavu-core fonts-liberation
)
# The install and package tests: the validators, and dpkg-shlibdeps for the package's Depends.
ORVANEL_TEST_PACKAGES+=(
  desktop-file-utils appstream dpkg-dev util-linux xvfb xdotool
)
# File associations: the shared MIME database, xdg-mime and the desktop-entry validator.
ORVANEL_TEST_PACKAGES+=(shared-mime-info xdg-utils desktop-file-utils)
# Fonts the editor surface's layout tests measure text in.
ORVANEL_TEST_PACKAGES+=(fonts-dejavu-core fonts-liberation)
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
