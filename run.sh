#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it: ./run.sh [FILE]
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
orvanel_install "${ORVANEL_BUILD_PACKAGES[@]}"

cmake --preset default >/dev/null
cmake --build --preset default --target orvanel

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "run.sh: no display to open the editor on (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "Start it from a desktop session, or under Xvfb: xvfb-run ./run.sh [FILE]" >&2
  exit 1
fi
exec build/default/app/orvanel "$@"
