#!/bin/sh
# Starts (start) or stops (stop) the Wine server of a build directory's
# prefix, so that the test programs share one warm server.
#   wine-server.sh start|stop BUILD_DIR
export WINEPREFIX="${WINEPREFIX:-$2/wine-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
server=$(command -v wineserver || echo /usr/lib/wine/wineserver)
case "$1" in
  start)
    # Every stream redirected: a server that kept the test's output pipe
    # open would hold ctest forever.
    "$wine" wineboot </dev/null >/dev/null 2>&1
    "$server" -p </dev/null >/dev/null 2>&1
    ;;
  stop)
    "$server" -k </dev/null >/dev/null 2>&1
    ;;
esac
exit 0
