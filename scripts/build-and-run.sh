#!/usr/bin/env bash
# Fresh Debian 12, as root: install, configure, build, then start the editor on the embedded engine.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOGE_TESTS=OFF
cmake --build "$here/build"
exec "$here/build/bin/operation_guide_editor" "$@"
