#!/usr/bin/env bash
# wine-session.sh start|stop|prefix PREFIX: the wine session of the Windows tests.
#   start:  creates the prefix when it does not exist yet, then starts one persistent wine server for it, which
#           every test's wine process uses.
#   stop:   stops that server.
#   prefix: only creates the prefix when it does not exist yet.
# The prefix is created once: whoever comes first creates it while the others wait.
set -euo pipefail
action=$1
export WINEPREFIX=$2
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and their installers would ask for a download. No menu builder:
# it would write menu entries into the real home folder.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

ensure_prefix() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine-session: creating the prefix $WINEPREFIX"
    rm -rf "$WINEPREFIX"
    # The lock stays with this script: the programs wine starts do not inherit it.
    WINEARCH=win64 wineboot -i </dev/null >/dev/null 2>&1 9>&-
    wineserver -w 9>&-
  fi
  exec 9>&-
}

case "$action" in
  prefix)
    ensure_prefix
    ;;
  start)
    ensure_prefix
    # The server detaches, and the first wine program starts the prefix's services, which stay with the
    # server: started here with no output, so that they do not hold the test runner's pipes open.
    wineserver -p </dev/null >/dev/null 2>&1 || true  # already running
    wineboot </dev/null >/dev/null 2>&1
    ;;
  stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    ;;
  *)
    echo "usage: wine-session.sh start|stop|prefix PREFIX" >&2
    exit 2
    ;;
esac
