#!/usr/bin/env bash
# Takes pictures of the main window, the Options dialog, the about box and the web address dialog on a
# virtual X display, and of the main window with a page loaded from a loopback server: in FOLDER as
# they are, in FOLDER/dark in a dark palette, in FOLDER/2x at twice the scale.
#   tools/screenshots.sh [FOLDER]     (default: screenshots/), after a build into build/
# Needs xvfb (sudo apt-get install -y xvfb); without it the pictures come from Qt's offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
folder="${1:-screenshots}"
program="$(realpath -m "${SOLLENTRA_BUILD:-build}/tools/screenshots")"
[ -x "$program" ] || { echo "build first: cmake -S . -B build && cmake --build build -j2" >&2; exit 1; }
# The program keeps its scratch files in the folder it starts in.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
target="$(realpath -m "$folder")"
cd "$scratch"
shoot() {
  if command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 3200x2000x24" "$program" "$1"
  else
    QT_QPA_PLATFORM=offscreen "$program" "$1"
  fi
}
shoot "$target"
SCREENSHOTS_DARK=1 shoot "$target/dark"
QT_SCALE_FACTOR=2 shoot "$target/2x"
