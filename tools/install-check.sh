#!/usr/bin/env bash
# Checks a build as a user's desktop meets it: installs it into a temporary prefix, validates the
# desktop entry and the AppStream metadata, makes the Debian package and checks that its dependencies
# name Qt and curl, then starts the installed program on a virtual X display under a window manager
# and closes it with the window manager's close request, as a click on the close box does; and that
# sollentra-cli is installed and packaged with its man page, links no display library, and answers
# --help and a check against a loopback registry with no display at all.
#   tools/install-check.sh BUILD-FOLDER
# Needs xvfb, xauth, openbox, wmctrl, xdotool, desktop-file-utils, appstream, dpkg-dev and file.
set -euo pipefail

window_title="Kavimor - Sollentra"
self=$(realpath "$0")

# On the virtual display: the window manager, the program, its window, the close request. Each
# step waits for what the next relies on, with a bound, and every way out says why.
if [ "${1:-}" = "--on-display" ]; then
  program=$2
  fail() { echo "install-check: $*" >&2; exit 1; }
  # Runs the command every tenth of a second until it succeeds; false after that many tries.
  wait_for() {
    local tenths=$1; shift
    for _ in $(seq "$tenths"); do
      "$@" >/dev/null 2>&1 && return 0
      sleep 0.1
    done
    return 1
  }
  managed() { wmctrl -l | grep -qF "$window_title"; }
  running() { kill -0 "$pid" 2>/dev/null; }

  openbox >/dev/null 2>&1 &
  wm=$!
  wait_for 200 wmctrl -m || fail "the window manager did not start within 20 s"
  "$program" &
  pid=$!
  if ! wait_for 300 managed; then
    running && kill "$pid"
    fail "the window \"$window_title\" was not managed by the window manager within 30 s"
  fi
  sleep 3
  if ! running; then
    status=0
    wait "$pid" || status=$?
    fail "the program ended by itself with status $status"
  fi
  # A close request the window manager did not take (it may still be arranging the window) is
  # asked again, every half second for 10 s.
  for _ in $(seq 20); do
    running || break
    wmctrl -c "$window_title" >/dev/null 2>&1 || true
    wait_for 5 sh -c "! kill -0 $pid" || true
  done
  if running; then
    kill "$pid"
    fail "the program was still running 10 s after the first close request"
  fi
  status=0
  wait "$pid" || status=$?
  kill "$wm" 2>/dev/null || true
  [ "$status" -eq 0 ] || fail "the program exited with status $status on the close request"
  echo "started and closed through the window manager"
  exit 0
fi

build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

cmake --install "$build" --prefix "$prefix"
desktop-file-validate "$prefix/share/applications/sollentra.desktop"
appstreamcli validate --no-net "$prefix"/share/metainfo/*.metainfo.xml
for side in 16 22 24 32 48 64 128 256; do
  test -s "$prefix/share/icons/hicolor/${side}x${side}/apps/sollentra.png"
done

rm -f "$build"/sollentra_*.deb
(cd "$build" && cpack -G DEB)
depends=$(dpkg-deb --field "$build"/sollentra_*.deb Depends)
echo "Depends: $depends"
for library in libqt6widgets6 libqt6core6 libcurl4; do
  grep -q "\b$library\b" <<<"$depends" || { echo "the package does not depend on $library" >&2; exit 1; }
done
# What a user's "apt install ./sollentra_*.deb" would do, without doing it.
apt-get install --simulate "$build"/sollentra_*.deb >/dev/null
contents=$(dpkg-deb --contents "$build"/sollentra_*.deb)
grep -q "/bin/sollentra-cli$" <<<"$contents" ||
  { echo "the package does not hold sollentra-cli" >&2; exit 1; }

# The command line needs no display: no X, GUI or widget library, and it runs with none.
cli="$prefix/bin/sollentra-cli"
test -s "$prefix/share/man/man1/sollentra-cli.1" || { echo "the man page of sollentra-cli is not installed" >&2; exit 1; }
if ldd "$cli" | grep -E "libX|libxcb|libQt6Gui|libQt6Widgets|libGL|libEGL|libwayland"; then
  echo "sollentra-cli links libraries of a display (above)" >&2
  exit 1
fi
mkdir -p "$work/cli-config" "$work/cli-data"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$cli" --help >/dev/null ||
  { echo "sollentra-cli --help failed without a display" >&2; exit 1; }
# A check against a loopback registry that finds every name free.
"$build/tests/net/whois_test_server" --answer $'No match for "{DOMAIN}".\r\n' >"$work/whois.out" &
whois=$!
for _ in $(seq 50); do grep -q "^port: " "$work/whois.out" && break; sleep 0.1; done
port=$(sed -n 's/^port: //p' "$work/whois.out")
printf '[Servers]\nwhois.com=127.0.0.1:%s\nrdap.com=\nspacing.com=0\n' "$port" >"$work/cli-config/Sollentra.ini"
status=0
checked=$(echo "checkname" | env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$work/cli-config" \
  XDG_DATA_HOME="$work/cli-data" "$cli" check --no-dns --suffix .com --format jsonl -) || status=$?
kill "$whois"
echo "sollentra-cli: $checked"
[ "$status" -eq 0 ] && grep -q '"domain":"checkname.com".*"verdict":"available"' <<<"$checked" ||
  { echo "sollentra-cli's loopback check ended with status $status" >&2; exit 1; }

# The program runs in a folder and with settings of its own, so nothing of the user's is touched. It
# finds a fresh copy of IANA's suffix list there, so it asks nothing off this machine.
mkdir -p "$work/run" "$work/config" "$work/data/Sollentra"
bootstrap="$(dirname "$self")/../../shared/data/iana-rdap-dns.json"
[ -f "$bootstrap" ] && cp "$bootstrap" "$work/data/Sollentra/iana-rdap-dns.json" && touch "$work/data/Sollentra/iana-rdap-dns.json"
(cd "$work/run" && HOME="$work/run" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  xvfb-run -a bash "$self" --on-display "$prefix/bin/sollentra")
