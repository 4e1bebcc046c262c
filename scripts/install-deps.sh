#!/usr/bin/env bash
# Installs every Debian 12 package the editor, its tests and its benchmarks need. Idempotent; run as root.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-image-formats-plugins qt6-translations-l10n libgl-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils
  gettext libssl-dev libxxhash-dev
)
# --package: what building and trying the Debian package needs (scripts/build-package.sh,
# scripts/test-package.sh).
if [ "${1:-}" = "--package" ]; then
  packages+=(dpkg-dev file debootstrap desktop-file-utils appstream)
fi
if [ "${1:-}" = "--tests" ]; then
  packages+=(
    libgtest-dev libgmock-dev
    firebird3.0-server
    imagemagick python3-pil
    libpoppler-qt6-dev poppler-utils
    xvfb x11-apps x11-utils
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
