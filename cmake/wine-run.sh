#!/bin/sh
# Runs a Windows program under Wine, in the Wine prefix of the build
# directory that holds the program (made on first use), quietly.
#   wine-run.sh PROGRAM.exe [ARGS...]
dir=$(cd "$(dirname "$1")" && pwd)
export WINEPREFIX="${WINEPREFIX:-$dir/wine-prefix}"
# Quiet, but for why a program could not be started or loaded.
export WINEDEBUG="${WINEDEBUG:--all,err+module,err+process}"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
exec "$wine" "$@"
