#!/usr/bin/env bash
# Tries the Debian package as a new user would, in a Debian 12 root made for the test (debootstrap
# from the mirror this machine's apt uses): installs it with apt, starts the editor from its menu
# entry's command under a virtual display, opens the demo station through "open", checks the
# window title, then removes the package and checks that none of its files is left.
# Usage, as root: scripts/test-package.sh [package.deb]   (default: the one in build-pkg/)
# OGE_BASE_ROOT=<folder> keeps the freshly made root there for later runs.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=${1:-$(ls -t build-pkg/*.deb 2>/dev/null | head -1)}
[ -f "$deb" ] || { echo "no package: run scripts/build-package.sh first" >&2; exit 2; }
deb=$(realpath "$deb")
bash scripts/install-deps.sh --package

mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -1)
mirror=${mirror:-http://deb.debian.org/debian}
root=$(mktemp -d /var/tmp/oge-package-root.XXXXXX)
mounted=()
cleanup() {
  # Processes the test started inside the root end with it; then the mounts, then the root.
  if [ -f "$root/tmp/pids" ]; then
    while read -r pid; do kill "$pid" 2>/dev/null || true; done < "$root/tmp/pids"
    sleep 1
  fi
  for ((i=${#mounted[@]}-1; i>=0; i--)); do umount "${mounted[$i]}" 2>/dev/null || umount -l "${mounted[$i]}" || true; done
  # Only the root this run made is removed, and only once nothing is mounted in it.
  if ! grep -q " $root/" /proc/mounts; then rm -rf --one-file-system "$root"; fi
}
trap cleanup EXIT

# The new user must reach the root's folders.
chmod 755 "$root"
# OGE_BASE_ROOT names a folder that keeps a pristine debootstrap between runs (made when empty).
base=${OGE_BASE_ROOT:-}
if [ -n "$base" ] && [ -x "$base/bin/bash" ]; then
  echo "== a copy of the Debian 12 root in $base into $root"
  cp -a "$base/." "$root/"
else
  echo "== debootstrap bookworm into $root"
  debootstrap --variant=minbase bookworm "$root" "$mirror" > "$root.log" 2>&1 || { tail -20 "$root.log"; exit 1; }
  rm -f "$root.log"
  if [ -n "$base" ]; then mkdir -p "$base" && cp -a "$root/." "$base/"; fi
fi
mount -t proc proc "$root/proc"; mounted+=("$root/proc")
mount --bind /dev "$root/dev"; mounted+=("$root/dev")
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
cp "$deb" "$root/tmp/package.deb"

echo "== apt install the package"
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y /tmp/package.deb > "$root/tmp/apt.log" 2>&1 \
  || { tail -30 "$root/tmp/apt.log"; exit 1; }
# What drives the window: a display, a keyboard and a window-title reader (not the package's).
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends xvfb xdotool x11-utils xclip \
  >> "$root/tmp/apt.log" 2>&1 || { tail -30 "$root/tmp/apt.log"; exit 1; }
chroot "$root" dpkg -L operation-guide-editor > "$root/tmp/files"
chroot "$root" useradd -m planner

cat > "$root/tmp/as-planner.sh" <<'INNER'
#!/bin/bash
set -euo pipefail
export HOME=/home/planner LANG=C.UTF-8 DISPLAY=:91
Xvfb :91 -screen 0 1280x1024x24 -nolisten tcp > /tmp/xvfb.log 2>&1 &
echo $! >> /tmp/pids
for _ in $(seq 50); do xdpyinfo > /dev/null 2>&1 && break; sleep 0.2; done
command=$(sed -n 's/^Exec=//p' /usr/share/applications/com.torvane.OperationGuideEditor.desktop)
echo "menu entry command: $command"
$command > /tmp/editor.log 2>&1 &
editor=$!
echo $editor >> /tmp/pids
window=$(timeout 60 xdotool search --sync --name "Operator guidance editor" | head -1)
echo "window title: $(xprop -id "$window" WM_NAME)"
demo=$HOME/.local/share/operation-guide-editor/demo.fdb
test -w "$demo"
xdotool windowfocus --sync "$window"
xdotool key --window "$window" ctrl+o
dialog=$(timeout 30 xdotool search --sync --onlyvisible --name '^open$' | tail -1)
sleep 1
# Without a window manager nobody hands the dialog the keyboard: the test does.
xdotool windowfocus --sync "$dialog"
# The path goes into the open dialog's name field in one paste, past its completer.
printf %s "$demo" | xclip -selection clipboard -loops 1 &
sleep 0.5
xdotool key ctrl+v
sleep 2
xdotool key Return
title=
for _ in $(seq 120); do
  title=$(xprop -id "$window" WM_NAME 2>/dev/null || true)
  case "$title" in *demo.fdb*) break ;; esac
  # A message box of the first open (the demo's barcode warning) is answered with its default.
  focused=$(xdotool getwindowfocus 2>/dev/null || true)
  if [ -n "$focused" ] && [ "$focused" != "$window" ] && [ "$(xdotool getwindowname "$focused")" != open ]; then
    echo "answered: $(xdotool getwindowname "$focused")"
    xdotool key Return
  fi
  sleep 0.5
done
echo "window title: $title"
case "$title" in *demo.fdb*) ;; *) echo "the demo station did not open"; cat /tmp/editor.log; exit 1 ;; esac
kill "$editor"
for _ in $(seq 20); do kill -0 "$editor" 2>/dev/null || break; sleep 0.5; done
if kill -0 "$editor" 2>/dev/null; then
  echo "note: the editor did not end on SIGTERM; ended with SIGKILL"
  kill -9 "$editor"
fi
wait "$editor" 2>/dev/null || true
test ! -e /usr/lib/operation-guide-editor/demo.fdb
INNER
chmod 755 "$root/tmp/as-planner.sh"
echo "== the editor from its menu entry, as a new user"
chroot --userspec=planner:planner "$root" /tmp/as-planner.sh

echo "== apt purge"
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get purge -y operation-guide-editor >> "$root/tmp/apt.log" 2>&1
left=0
while read -r file; do
  [ -d "$root$file" ] && continue
  if [ -e "$root$file" ] || [ -L "$root$file" ]; then echo "left after removal: $file"; left=1; fi
done < "$root/tmp/files"
[ -e "$root/usr/lib/operation-guide-editor" ] && { echo "left after removal: /usr/lib/operation-guide-editor"; left=1; }
[ $left -eq 0 ] || exit 1
echo "package test passed"
