#!/usr/bin/env bash
# wine-on-xvfb.sh start|stop|run XVFB_FOLDER PREFIX [PROGRAM ARGS...]: the wine session of the Windows window
# tests, whose windows show on the Xvfb fixture's display (its number in XVFB_FOLDER/display). It has a prefix
# of its own: wine's desktop takes its display when the session starts, and the other Windows tests run
# without one.
#   start: creates the prefix when needed and starts its wine server on the fixture's display.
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
  start | stop)
    exec "$cmake_folder/wine-session.sh" "$action" "$prefix"
    ;;
  run)
    exec "$cmake_folder/wine-run.sh" "$prefix" "$@"
    ;;
  *)
    echo "usage: wine-on-xvfb.sh start|stop|run XVFB_FOLDER PREFIX [PROGRAM ARGS...]" >&2
    exit 2
    ;;
esac
