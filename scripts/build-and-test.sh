#!/usr/bin/env bash
# Fresh Debian 12, as root: install, configure and build with the sanitizers, then run every test.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh" --tests
cmake -S "$here" -B "$here/build-test" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOGE_SANITIZE=ON -DOGE_TESTS=ON
cmake --build "$here/build-test"
# The server tests start their own Firebird server on 127.0.0.1:3050; one that the package
# may have started would hold the port.
pkill -TERM -x firebird 2>/dev/null && sleep 2 || true
cd "$here/build-test"
ctest --output-on-failure -j2 --timeout 600
