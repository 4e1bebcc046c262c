#!/usr/bin/env bash
# Fresh Debian 12, as root: install, configure and build with the sanitizers, then run every test.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/install-deps.sh" --tests
cmake -S "$here" -B "$here/build-test" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DOGE_SANITIZE=ON -DOGE_TESTS=ON
cmake --build "$here/build-test"
# The server tests start a Firebird server of their own on a free port and stop it by its
# process id; a server that already runs on this machine is left alone.
cd "$here/build-test"
ctest --output-on-failure -j2 --timeout 600
