#!/usr/bin/env bash
# wine-on-xvfb.sh start|stop|run XVFB_FOLDER PREFIX [...]: the wine session of the Windows window tests, whose
# windows show on the Xvfb fixture's display (its number in XVFB_FOLDER/display). It has a prefix of its own:
# wine's desktop takes its display when the session starts, and the other Windows tests run without one.
#   start [PROGRAM.exe=VERSION...]: creates the prefix when needed, starts its wine server on the fixture's
#          display, and has wine tell the named programs they run on that Windows version (win7, win10: wine's
#          names), the others keeping the prefix's own.
#   stop:  stops that server.
#   run:   runs a Windows program of the tests on that display (cmake/wine-run.sh).
set -euo pipefail
action=$1
folder=$2
prefix=$3
shift 3
cmake_folder="$(cd "$(dirname "$0")/../../../cmake" && pwd)"
if [ "$action" != stop ]; then
  if [ ! -s "$folder/display" ]; then
    echo "wine-on-xvfb: no display number in $folder/display (ctest starts Xvfb as fixture xvfb)" >&2
    exit 1
  fi
  export DISPLAY=":$(cat "$folder/display")"
fi
case "$action" in
  start)
    "$cmake_folder/wine-session.sh" start "$prefix"
    export WINEPREFIX=$prefix WINEDEBUG=-all
    for setting in "$@"; do
      wine reg add "HKEY_CURRENT_USER\\Software\\Wine\\AppDefaults\\${setting%%=*}" /v Version /t REG_SZ \
        /d "${setting#*=}" /f </dev/null >/dev/null 2>&1
    done
    ;;
  stop)
    exec "$cmake_folder/wine-session.sh" stop "$prefix"
    ;;
  run)
    exec "$cmake_folder/wine-run.sh" "$prefix" "$@"
    ;;
  *)
    echo "usage: wine-on-xvfb.sh start|stop|run XVFB_FOLDER PREFIX [PROGRAM.exe=VERSION... | PROGRAM ARGS...]" >&2
    exit 2
    ;;
esac
