#!/usr/bin/env bash
# Builds the Debian package of the editor and its import program (Release) and checks its menu
# entry and metadata: build-pkg/operation-guide-editor_<version>_amd64.deb. Run as root
# on Debian 12 from anywhere; installs what it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --package
cmake -S . -B build-pkg -G Ninja -DCMAKE_BUILD_TYPE=Release -DOGE_TESTS=OFF
cmake --build build-pkg --target operation_guide_editor ZarnImp oge_translations oge_databases
desktop-file-validate resources/desktop/com.torvane.OperationGuideEditor.desktop
appstreamcli validate --no-net resources/desktop/com.torvane.OperationGuideEditor.metainfo.xml
rm -f build-pkg/*.deb
(cd build-pkg && cpack -G DEB)
ls build-pkg/*.deb
