#!/usr/bin/env bash
# xvfb-session.sh start|stop FOLDER: the virtual X display of the window tests. start runs Xvfb on a free
# display number, which it writes to FOLDER/display once the server takes connections; stop ends that server.
# ctest runs them as the setup and cleanup of the fixture "xvfb" (tests/platform/windows/CMakeLists.txt).
set -euo pipefail
action=$1
folder=$2
mkdir -p "$folder"

stop_server() {
  if [ -f "$folder/pid" ]; then
    local pid
    pid=$(cat "$folder/pid")
    if kill "$pid" 2>/dev/null; then
      for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    fi
  fi
  rm -f "$folder/pid" "$folder/display"
}

case "$action" in
  start)
    stop_server  # one left by an interrupted run
    if ! command -v Xvfb >/dev/null; then
      echo "xvfb-session: Xvfb is not installed (scripts/setup installs it)" >&2
      exit 1
    fi
    rm -f "$folder/display.new"
    # The screen holds the largest editor (2697 x 1500) with room to spare. Xvfb writes its display number to
    # fd 3 when it is ready; it runs in its own session, apart from ctest's output.
    setsid Xvfb -displayfd 3 -screen 0 3200x1800x24 -nolisten tcp -noreset \
      3>"$folder/display.new" </dev/null >"$folder/xvfb.log" 2>&1 &
    echo $! >"$folder/pid"
    for _ in $(seq 200); do
      if [ -s "$folder/display.new" ]; then
        mv "$folder/display.new" "$folder/display"
        echo "xvfb-session: display :$(cat "$folder/display")"
        exit 0
      fi
      kill -0 "$(cat "$folder/pid")" 2>/dev/null || break
      sleep 0.05
    done
    echo "xvfb-session: Xvfb did not start:" >&2
    cat "$folder/xvfb.log" >&2
    stop_server
    exit 1
    ;;
  stop)
    stop_server
    ;;
  *)
    echo "usage: xvfb-session.sh start|stop FOLDER" >&2
    exit 2
    ;;
esac
