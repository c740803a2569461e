#!/usr/bin/env bash
# Renders a web page to a PNG in headless Chromium as a window of the given size shows it (one
# CSS pixel a pixel; below 800 pixels as a phone lays it out), with a profile of its own and
# nothing fetched from the network; for the README's picture of the web copy and the test that
# looks at it. HEIGHT "fit": as tall as the page.
#   doc/render-page.sh PAGE.html OUT.png WIDTH HEIGHT
set -euo pipefail

[ $# = 4 ] || { echo "usage: doc/render-page.sh PAGE.html OUT.png WIDTH HEIGHT|fit" >&2; exit 2; }
rm -f "$2"
timeout 120 python3 "$(dirname "$0")/../tests/e2e/browser_page.py" shot "$@"
[ -s "$2" ] || { echo "render-page: no picture of $1" >&2; exit 1; }
