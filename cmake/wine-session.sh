#!/usr/bin/env bash
# wine-session.sh start|stop PREFIX: the wine session of the Windows tests.
#   start: creates the prefix when it does not exist yet (once, serially), then starts one persistent wine
#          server for it, which every test's wine process uses.
#   stop:  stops that server.
set -euo pipefail
action=$1
export WINEPREFIX=$2
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and their installers would ask for a download.
export WINEDLLOVERRIDES="mscoree,mshtml="

case "$action" in
  start)
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      echo "wine-session: creating the prefix $WINEPREFIX"
      rm -rf "$WINEPREFIX"
      WINEARCH=win64 wineboot -i >/dev/null 2>&1
      wineserver -w
    fi
    # The server detaches, and the first wine program starts the prefix's services, which stay with the
    # server: started here with no output, so that they do not hold the test runner's pipes open.
    wineserver -p </dev/null >/dev/null 2>&1 || true  # already running
    wineboot </dev/null >/dev/null 2>&1
    ;;
  stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: wine-session.sh start|stop PREFIX" >&2
    exit 2
    ;;
esac
