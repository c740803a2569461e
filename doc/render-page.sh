#!/usr/bin/env bash
# Renders a web page to a PNG in headless Chromium as a window of the given size shows it (one
# CSS pixel a pixel, scroll bars drawn), with a profile of its own and nothing fetched from the
# network; for the README's picture of the web copy and the test that looks at it.
#   doc/render-page.sh PAGE.html OUT.png WIDTH HEIGHT
set -euo pipefail

page=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
out=$2
width=$3
height=$4
browser=$(command -v chromium || command -v chromium-browser || true)
[ -n "$browser" ] || { echo "render-page: chromium is needed" >&2; exit 1; }
profile=$(mktemp -d "${TMPDIR:-/tmp}/render-page.XXXXXX")
trap 'rm -rf "$profile"' EXIT
# Its sandbox cannot start as root; as any other user it stays on.
sandbox=()
[ "$(id -u)" != 0 ] || sandbox=(--no-sandbox)
rm -f "$out"
# Its caches and settings go to the profile too, not to the user's home.
HOME=$profile XDG_CONFIG_HOME=$profile XDG_CACHE_HOME=$profile \
  timeout 120 "$browser" --headless "${sandbox[@]}" --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --user-data-dir="$profile" --force-device-scale-factor=1 --window-size="$width,$height" \
  --screenshot="$out" "file://$page" >"$profile/log" 2>&1 || true
[ -s "$out" ] || { echo "render-page: no picture of $page" >&2; cat "$profile/log" >&2; exit 1; }
