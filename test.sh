#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
orvanel_install "${ORVANEL_BUILD_PACKAGES[@]}" "${ORVANEL_TEST_PACKAGES[@]}"

cmake --preset default -DORVANEL_TESTS=ON >/dev/null
cmake --build --preset default
ctest --preset default -j "$(nproc)"
