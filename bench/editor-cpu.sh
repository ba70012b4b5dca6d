#!/usr/bin/env bash
# editor-cpu.sh BUILD_DIR [SECONDS]: what an open editor costs, as a user would see it in a process monitor.
# Runs oxlen-editor with the VST3 deliverable on a private Xvfb display, for SECONDS (15) after it has settled,
# and prints the process's CPU time over that time as a share of one core:
#   - no audio, "Plugin Scale" 1, 1.5 and 2 (only the needle meters redraw), and the editor closed (the host's floor);
#   - a tone played at scale 1.5, with the editor open and with it closed (the editor's share is the difference).
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-15}
settle=2
editor=$build/oxlen-editor
module=$build/vst3/Oxlen.vst3
[ -x "$editor" ] || { echo "editor-cpu: $editor is missing" >&2; exit 1; }
work=$(mktemp -d)
here=$(cd "$(dirname "$0")" && pwd)
session=$here/../tests/platform/windows/xvfb-session.sh
cleanup() { "$session" stop "$work/xvfb" >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT
"$session" start "$work/xvfb" >/dev/null
export DISPLAY=:$(cat "$work/xvfb/display")
export XDG_DATA_HOME=$work/data-home  # no user default preset
mkdir -p "$XDG_DATA_HOME"

# Ten seconds of a 200 Hz tone, loud and soft by turns, so that the needles and readouts move.
python3 - "$work/tone.wav" <<'EOF'
import math, struct, sys, wave
rate = 48000
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate)
    frames = bytearray()
    for i in range(10 * rate):
        v = int(32767 * 0.9 * math.sin(2 * math.pi * 200 * i / rate) * (1.0 if i % rate < rate // 2 else 0.05))
        frames += struct.pack("<hh", v, v)
    w.writeframes(bytes(frames))
EOF

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# measure NAME COMMANDS ARGS...: COMMANDS go to the editor's standard input once it has settled.
measure() {
  local name=$1 commands=$2
  shift 2
  local fifo=$work/commands
  rm -f "$fifo" && mkfifo "$fifo"
  "$editor" "$module" --commands "$@" <"$fifo" >/dev/null &
  local pid=$!
  exec 9>"$fifo"
  sleep "$settle"
  [ -n "$commands" ] && printf '%s\n' "$commands" >&9
  sleep 0.5
  local start end hz
  hz=$(getconf CLK_TCK)
  start=$(ticks $pid)
  sleep "$seconds"
  end=$(ticks $pid)
  echo quit >&9
  exec 9>&-
  wait $pid || true
  awk -v n="$name" -v t=$((end - start)) -v hz="$hz" -v s="$seconds" \
    'BEGIN { printf "%-28s %6.2f %% of one core\n", n, 100 * t / hz / s }'
}

# "Plugin Scale" is parameter 26; normalised 0, 0.5 and 1 are the scales 1, 1.5 and 2.
measure "idle, scale 1" "" --set 26=0
measure "idle, scale 1.5" "" --set 26=0.5
measure "idle, scale 2" "" --set 26=1
measure "idle, closed" "close"
measure "tone, scale 1.5, open" "" --set 26=0.5 --play "$work/tone.wav" --set 2=1 --set 10=1
measure "tone, scale 1.5, closed" "close" --set 26=0.5 --play "$work/tone.wav" --set 2=1 --set 10=1
