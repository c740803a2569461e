#!/usr/bin/env bash
# Runs one Windows program under wine for the cross build's tests: WINEPREFIX and WINEDEBUG
# as the caller set them, else a prefix of this user's own under /tmp and no debug output.
set -euo pipefail
export WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX=${WINEPREFIX:-/tmp/quorl-wine-$(id -u)}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec wine "$@"
