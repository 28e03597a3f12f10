#!/usr/bin/env bash
# The Debian package, checked as a user gets it: build it (scripts/package.sh), lintian with no
# error, `apt-get install` of the file on this machine, then the installed programs: files in
# place and valid (desktop entry, metainfo, icons, manual pages), quorin-cli --version and a
# solve from the PATH, quorin --version and --help without a display, and the window under
# Xvfb, opened and closed by a close request the way a window manager sends it. Last,
# `apt-get remove quorin` and a check that nothing of the package is left. Run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
fail() { echo "package-check: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "run as root: it installs and removes the package"
installed() { dpkg-query -W -f='${db:Status-Abbrev}' quorin 2>/dev/null | grep -q '^ii'; }
installed && fail "quorin is installed on this machine already; remove it first (apt-get remove quorin)"

bash scripts/package.sh
version=$(sed -n 's/^project(Quorin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=$PWD/build-package/quorin_${version}_$(dpkg --print-architecture).deb
id=io.github.quorin.Quorin
with_cli=false
[ -f cli/CMakeLists.txt ] && with_cli=true

echo "-- lintian"
# As root lintian says so on stderr; its findings go to stdout. Errors fail the check.
lintian --fail-on error --display-info "$deb" || fail "lintian reports an error"

echo "-- apt-get install"
work=$(mktemp -d)
chmod 755 "$work"
cleanup() {
  if installed; then apt-get remove -y -qq quorin >/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
cp "$deb" "$work/"
chmod 644 "$work/${deb##*/}"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$work/${deb##*/}"
installed || fail "quorin is not installed after apt-get install"

echo "-- installed files"
expect=(
  /usr/bin/quorin
  /usr/share/applications/$id.desktop
  /usr/share/metainfo/$id.metainfo.xml
  /usr/share/icons/hicolor/scalable/apps/$id.svg
  /usr/share/icons/hicolor/48x48/apps/$id.png
  /usr/share/icons/hicolor/256x256/apps/$id.png
  /usr/share/man/man1/quorin.1.gz
  /usr/share/doc/quorin/README.md
  /usr/share/doc/quorin/LICENSE
  /usr/share/doc/quorin/copyright
  /usr/share/doc/quorin/changelog.gz
)
$with_cli && expect+=(/usr/bin/quorin-cli /usr/share/man/man1/quorin-cli.1.gz)
[ -d examples ] && expect+=(/usr/share/doc/quorin/examples)
for f in "${expect[@]}"; do
  [ -e "$f" ] || fail "missing after install: $f"
done
for size in 48 256; do
  file "/usr/share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "PNG image data, $size x $size" ||
    fail "the ${size}x${size} icon is not a $size px PNG"
done
desktop-file-validate "/usr/share/applications/$id.desktop"
appstreamcli validate --no-net "/usr/share/metainfo/$id.metainfo.xml"
[ "$(man -w quorin)" = /usr/share/man/man1/quorin.1.gz ] || fail "man quorin does not find the page"
# The pages name the folder the README was installed in, not a build's default prefix.
for page in /usr/share/man/man1/quorin*.1.gz; do
  zcat "$page" | grep -q '/usr/share/doc/quorin' || fail "$page does not name /usr/share/doc/quorin"
  ! zcat "$page" | grep -q '/usr/local' || fail "$page names /usr/local"
done

# The installed programs, from a clean environment in an empty folder, found on the PATH.
run() { (cd "$work" && env -i PATH=/usr/bin:/bin HOME="$work" LANG=C.UTF-8 "$@"); }
if $with_cli; then
  echo "-- quorin-cli"
  [ "$(run sh -c 'command -v quorin-cli')" = /usr/bin/quorin-cli ] || fail "quorin-cli is not /usr/bin/quorin-cli on the PATH"
  [ "$(man -w quorin-cli)" = /usr/share/man/man1/quorin-cli.1.gz ] || fail "man quorin-cli does not find the page"
  run quorin-cli --version | tee "$work/cli-version"
  grep -q "$version" "$work/cli-version" || fail "quorin-cli --version does not say $version"
  # The start-up problem, solved by the installed program and by the one just built.
  run quorin-cli solve > "$work/installed.txt" || fail "installed quorin-cli solve failed"
  cat "$work/installed.txt"
  built=$(find "$PWD/build-package" -name quorin-cli -type f -perm -u+x -not -path "*/_CPack_Packages/*" | head -n 1)
  [ -s "$work/installed.txt" ] || fail "installed quorin-cli solve printed nothing"
  (cd "$work" && "$built" solve) | cmp - "$work/installed.txt" || fail "installed quorin-cli solve differs from the build's"
fi

if grep -q '/dist-packages/quorin' <<< "$(dpkg -L quorin)"; then
  echo "-- the Python module"
  run python3 -c 'import quorin; print(quorin.__file__)' | tee "$work/module"
  grep -q '^/usr/lib/python3/dist-packages/quorin' "$work/module" || fail "python3 does not import the installed module"
fi

echo "-- quorin --version and --help, no display"
[ "$(run quorin --version)" = "quorin $version" ] || fail "quorin --version does not print \"quorin $version\""
run quorin --help | grep -q '^Usage: quorin' || fail "quorin --help does not print its usage"
run quorin -h --version >/dev/null || fail "quorin -h --version failed"

echo "-- quorin under Xvfb: About box, window, close request"
# No window manager runs, so this sends what one sends when its close button is pressed: a
# WM_PROTOCOLS client message with WM_DELETE_WINDOW, first to the About box that start-up
# shows, then to the main window it leaves. Qt turns each into a close event; closing the last
# window ends the event loop, so the program must then exit by itself with status 0.
cat > "$work/close.py" <<'PY'
import sys, time
from Xlib import X, display, error
from Xlib.protocol import event

d = display.Display()
root = d.screen().root
NET_WM_NAME, UTF8 = d.intern_atom("_NET_WM_NAME"), d.intern_atom("UTF8_STRING")
WM_PROTOCOLS, WM_DELETE = d.intern_atom("WM_PROTOCOLS"), d.intern_atom("WM_DELETE_WINDOW")

def title(w):
    p = w.get_full_property(NET_WM_NAME, UTF8)
    return p.value.decode() if p else w.get_wm_name()

def shown(name, seconds):
    end = time.time() + seconds
    while time.time() < end:
        for w in root.query_tree().children:
            try:
                if (w.get_attributes().map_state == X.IsViewable and title(w) == name
                        and WM_DELETE in (w.get_wm_protocols() or [])):
                    return w
            except error.XError:
                pass  # gone while looking
        time.sleep(0.2)
    sys.exit(f"no window {name!r} shown within {seconds} s")

def close(w, name):
    g = w.get_geometry()
    print(f"window {name!r} shown, {g.width} x {g.height}, class {w.get_wm_class()}: sending a close request")
    w.send_event(event.ClientMessage(window=w, client_type=WM_PROTOCOLS,
                                     data=(32, [WM_DELETE, X.CurrentTime, 0, 0, 0])),
                 event_mask=X.NoEventMask)
    d.flush()

for name in sys.argv[1:]:
    close(shown(name, 60), name)
PY
cat > "$work/window.sh" <<'SH'
set -u
quorin 2> "$1/quorin.err" &
pid=$!
python3 "$1/close.py" "About Quorin1D" "Quorin" || { kill "$pid"; exit 1; }
for _ in $(seq 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
if kill -0 "$pid" 2>/dev/null; then
  echo "quorin still runs 20 s after its window was closed" >&2
  kill -KILL "$pid"
  exit 1
fi
wait "$pid"
status=$?
echo "quorin exited with status $status"
exit "$status"
SH
mkdir -m 700 "$work/runtime"
(cd "$work" && env -i PATH=/usr/bin:/bin HOME="$work" LANG=C.UTF-8 XDG_RUNTIME_DIR="$work/runtime" \
  xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/window.sh" "$work") ||
  { cat "$work/quorin.err" >&2; fail "the installed quorin did not open and close cleanly under Xvfb"; }
if [ -s "$work/quorin.err" ]; then
  echo "quorin's standard error:"
  cat "$work/quorin.err"
fi

echo "-- apt-get remove"
listing=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^/\?$')
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq quorin
installed && fail "quorin is still installed after apt-get remove"
dpkg-query -W -f='${db:Status-Abbrev}' quorin 2>/dev/null | grep -q '^rc' && fail "apt-get remove left configuration files"
left=0
while IFS= read -r path; do
  [ -e "$path" ] || continue
  if [ -d "$path" ] && dpkg-query -S "$path" >/dev/null 2>&1; then
    continue # a directory another package owns, such as /usr/bin
  fi
  echo "left behind: $path" >&2
  left=1
done <<< "$listing"
[ "$left" -eq 0 ] || fail "apt-get remove left files of the package"
echo "package-check: $deb installs, runs and removes cleanly"
