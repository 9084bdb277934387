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
    # open would hold ctest forever. wineboot returns while the prefix's
    # services are still starting (and a new prefix still being updated);
    # a program started meanwhile may fail to start, or find its output
    # pipe held by a service. So: boot, wait until the boot's server has
    # ended with every process of it, then keep one server warm and start
    # a program once, with its streams redirected, so that the services
    # the server starts are up, holding no test's pipe, before any test.
    "$wine" wineboot -u </dev/null >/dev/null 2>&1
    "$server" -w </dev/null >/dev/null 2>&1
    "$server" -p </dev/null >/dev/null 2>&1
    "$wine" cmd /c exit 0 </dev/null >/dev/null 2>&1
    ;;
  stop)
    "$server" -k </dev/null >/dev/null 2>&1
    ;;
esac
exit 0
