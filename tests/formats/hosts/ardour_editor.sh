#!/usr/bin/env bash
# Opens the plug-in's editor inside Ardour 7 on the Xvfb fixture's display and compares what Ardour shows with
# the headless snapshot of the same default settings.
# Usage: ardour_editor.sh vst2|vst3 MODULE OXLEN_SNAPSHOT DISPLAY_FILE ARTEFACT_FOLDER [LEFT,TOP,RIGHT,BOTTOM]...
#   MODULE: Oxlen-vst2.so, or the Oxlen.vst3 bundle. DISPLAY_FILE: where the fixture wrote its display number.
#   The rectangles (editor pixels, right and bottom excluded) are left out of the comparison.
# The session comes from Ardour's own Lua tool (one stereo audio track with the plug-in inserted); its UI state
# then asks for the plug-in's own editor, so Ardour opens it while loading the session. Ardour runs with a
# private HOME and XDG folders, its silent "None (Dummy)" audio backend and settings that skip the first-run
# wizard and the plug-in scan. ARTEFACT_FOLDER receives the screenshots, the snapshot and Ardour's output.
set -uo pipefail
format=$1
module=$2
snapshot_tool=$3
display_file=$4
artefacts=$5
shift 5
left_out=("$@")

fail() {
  echo "FAIL: $*"
  exit 1
}

case $format in
  vst2) scanner=/usr/lib/ardour7/ardour-vst-scanner lua_type=LXVST session_type=lxvst path_option=plugin-path-lxvst
        other_option=plugin-path-vst3 format_label=VST ;;
  vst3) scanner=/usr/lib/ardour7/ardour-vst3-scanner lua_type=VST3 session_type=vst3 path_option=plugin-path-vst3
        other_option=plugin-path-lxvst format_label=VST3 ;;
  *) echo "usage: ardour_editor.sh vst2|vst3 MODULE OXLEN_SNAPSHOT DISPLAY_FILE ARTEFACT_FOLDER" >&2; exit 2 ;;
esac

# Everything this test needs from the system; scripts/setup installs all of it.
for program in /usr/bin/ardour /usr/bin/ardour7-lua "$scanner" xwininfo xdotool import /usr/bin/python3; do
  [ -x "$program" ] || command -v "$program" >/dev/null ||
    fail "$program is not installed (scripts/setup installs Ardour 7, xdotool, ImageMagick and python3-pil)"
done
/usr/bin/python3 -c 'import PIL' 2>/dev/null || fail "python3-pil is not installed (scripts/setup installs it)"
[ -e "$module" ] || fail "no deliverable at $module"
[ -s "$display_file" ] || fail "no Xvfb display: the fixture did not write $display_file"
DISPLAY=":$(cat "$display_file")"
export DISPLAY

rm -rf "$artefacts"
mkdir -p "$artefacts"
root=$(mktemp -d)
ardour_group=
cleanup() {
  # Ardour and anything it started (its scanners, its GUI helpers) run in one process group of their own.
  if [ -n "$ardour_group" ] && kill -0 -- "-$ardour_group" 2>/dev/null; then
    kill -TERM -- "-$ardour_group" 2>/dev/null
    for _ in $(seq 50); do kill -0 -- "-$ardour_group" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$ardour_group" 2>/dev/null
  fi
  rm -rf "$root"
}
trap cleanup EXIT

# Nothing of the user's is read or written: Ardour's configuration, caches and data all live under $root.
export HOME=$root/home
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
unset XDG_RUNTIME_DIR JACK_DEFAULT_SERVER
config=$XDG_CONFIG_HOME/ardour7
mkdir -p "$config" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$root/plugins" "$root/none"

# Ardour finds the deliverable in a folder of its own, under the name hosts install it as.
if [ "$format" = vst2 ]; then
  ln -s "$(realpath "$module")" "$root/plugins/Oxlen-vst2.so"
  installed=$root/plugins/Oxlen-vst2.so
else
  ln -s "$(realpath "$module")" "$root/plugins/Oxlen.vst3"
  installed=$root/plugins/Oxlen.vst3
fi

# A user who has been here before (no first-run wizard, no memory-lock warning), whose engine is the dummy
# backend started without asking, and whose plug-ins come from the scanner's cache alone (no scan dialog).
touch "$config/.a7"
echo '<?xml version="1.0" encoding="UTF-8"?><instant><no-memory-warning/></instant>' >"$config/instant.xml"
cat >"$config/config" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="$path_option" value="$root/plugins"/>
    <Option name="$other_option" value="$root/none"/>
    <Option name="discover-plugins-on-start" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device=""
               sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0"
               input-channels="0" output-channels="0" lm-input="" lm-output="" active="1" use-buffered-io="0"
               midi-option="No MIDI I/O" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF

# Ardour's scanner fills the cache that both the Lua tool and Ardour read.
LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 30 "$scanner" "$installed" >"$artefacts/scanner.log" 2>&1
grep -q "Found Plugin: .*Qeb Oxlen" "$artefacts/scanner.log" ||
  { cat "$artefacts/scanner.log"; fail "Ardour's scanner did not find the plug-in"; }

# The session: one stereo audio track with the plug-in inserted, made by Ardour itself. The Lua tool never sets
# the process's locale, so in its "C" locale Ardour could not convert non-ASCII parameter names; it gets the
# UTF-8 locale a desktop session has.
session=$root/session
cat >"$root/make-session.lua" <<EOF
os.setlocale("C.UTF-8", "ctype")
AudioEngine:set_backend("None (Dummy)", "", "")
assert(create_session("$session", "session", 48000), "no session")
local tracks = Session:new_audio_track(2, 2, nil, 1, "Audio", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, true)
local track = tracks:front()
local plugin = ARDOUR.LuaAPI.new_plugin(Session, "Qeb Oxlen", ARDOUR.PluginType.$lua_type, "")
assert(not plugin:isnil(), "no plug-in")
assert(track:add_processor_by_index(plugin, 0, nil, true) == 0, "plug-in not inserted")
Session:save_state("", false, false, false, false, false)
io.stderr:write("ids " .. track:to_stateful():id():to_s() .. " " .. plugin:to_stateful():id():to_s() .. "\n")
close_session()
quit()
EOF
timeout 30 /usr/bin/ardour7-lua "$root/make-session.lua" >"$artefacts/make-session.log" 2>&1
read -r route processor < <(sed -n 's/^ids \([0-9]*\) \([0-9]*\)$/\1 \2/p' "$artefacts/make-session.log")
if [ -z "${processor:-}" ] || [ ! -f "$session/session.ardour" ]; then
  cat "$artefacts/make-session.log"
  fail "Ardour's Lua tool made no session with the plug-in"
fi

# The session's UI state opens the plug-in's own editor (its window proxy is named after route and processor).
# The engine hints of the Lua tool's engine go: without them Ardour starts the configured engine without asking.
/usr/bin/python3 - "$session/session.ardour" "$route" "$processor" "$session_type" <<'EOF' || exit 1
import sys
import xml.etree.ElementTree as ET
path, route, processor, kind = sys.argv[1:]
tree = ET.parse(path)
session = tree.getroot()
inserted = [p for p in session.iter("Processor") if p.get("id") == processor]
if len(inserted) != 1 or inserted[0].get("type") != kind or inserted[0].get("name") != "Qeb Oxlen":
    sys.exit("FAIL: the session does not hold the plug-in as processor %s" % processor)
for hints in session.findall("EngineHints"):
    session.remove(hints)
extra = session.find("Extra")
if extra is None:
    extra = ET.SubElement(session, "Extra")
ui = extra.find("UI")
if ui is None:
    ui = ET.SubElement(extra, "UI")
ET.SubElement(ui, "Window", {"name": "P-%s-%s" % (route, processor), "visible": "1", "custom-ui": "1"})
tree.write(path, encoding="UTF-8", xml_declaration=True)
EOF

setsid /usr/bin/ardour -n -a "$session" >"$artefacts/ardour.log" 2>&1 </dev/null &
ardour_group=$!

# Ardour titles the plug-in's window "<track>: <plug-in> (by <maker>) [<format>]"; our editor is the window of
# the editor's size inside it.
title="Audio 1: Qeb Oxlen (by Tellmarsh) [$format_label]"
title_pattern="^${title//[][()]/.}\$"
host_window=
editor_window=
# The wait gives up after 60 s, well inside ctest's timeout, so that the clean-up still runs.
deadline=$((SECONDS + 60))
while [ "$SECONDS" -lt "$deadline" ]; do
  kill -0 "$ardour_group" 2>/dev/null || { tail -n 30 "$artefacts/ardour.log"; fail "Ardour ended early"; }
  host_window=$(xdotool search --name "$title_pattern" 2>/dev/null | head -n 1)
  if [ -n "$host_window" ]; then
    # The innermost one: the tree lists children after their parents.
    editor_window=$(xwininfo -tree -id "$host_window" 2>/dev/null | awk '/^ *0x/ && / 899x500\+/ {id = $1} END {print id}')
    [ -n "$editor_window" ] && break
  fi
  sleep 0.1
done
[ -n "$editor_window" ] || {
  xwininfo -root -tree >"$artefacts/windows.txt" 2>&1
  import -window root "$artefacts/screen.png" 2>/dev/null
  tail -n 30 "$artefacts/ardour.log"
  fail "no editor window of 899 x 500 inside a window titled \"$title\" (see windows.txt, screen.png)"
}
echo "editor window $editor_window in Ardour's window $host_window"

# The picture once the editor has drawn its first frames: two screenshots in a row the same.
same_pictures() {
  /usr/bin/python3 -c 'import sys; from PIL import Image
sys.exit(Image.open(sys.argv[1]).convert("RGB").tobytes() != Image.open(sys.argv[2]).convert("RGB").tobytes())' "$1" "$2"
}
previous=
for attempt in $(seq 40); do
  sleep 0.25
  import -window "$editor_window" "$artefacts/editor-$attempt.png" 2>/dev/null || continue
  if [ -n "$previous" ] && same_pictures "$previous" "$artefacts/editor-$attempt.png"; then
    mv "$artefacts/editor-$attempt.png" "$artefacts/editor.png"
    break
  fi
  previous=$artefacts/editor-$attempt.png
done
rm -f "$artefacts"/editor-*.png
[ -f "$artefacts/editor.png" ] || fail "the editor's picture never settled"
import -window "$host_window" "$artefacts/host-window.png" 2>/dev/null

# The headless snapshot of a fresh object with the same (default) settings: no user preset folder either.
mkdir -p "$root/snapshot-data"
XDG_DATA_HOME=$root/snapshot-data "$snapshot_tool" "$artefacts/snapshot.png" ||
  fail "oxlen-snapshot failed"

/usr/bin/python3 - "$artefacts/editor.png" "$artefacts/snapshot.png" "$artefacts/difference.png" "${left_out[@]}" <<'EOF' || exit 1
import sys
from PIL import Image
shown = Image.open(sys.argv[1]).convert("RGB")
drawn = Image.open(sys.argv[2]).convert("RGB")
if shown.size != drawn.size:
    sys.exit("FAIL: Ardour shows %dx%d, the snapshot is %dx%d" % (shown.size + drawn.size))
width, height = drawn.size
# The version line names the plug-in format, which the headless snapshot has none of.
ignored = [(370, 455, 530, 480)] + [tuple(int(v) for v in r.split(",")) for r in sys.argv[4:]]
if ignored[1:]:
    print("left out of the comparison: %s" % " ".join(sys.argv[4:]))
def compared(x, y):
    return not any(left <= x < right and top <= y < bottom for left, top, right, bottom in ignored)
a = shown.load()
b = drawn.load()
marks = Image.new("L", drawn.size, 0)
m = marks.load()
total = far = count = dark = 0
for y in range(height):
    for x in range(width):
        if not compared(x, y):
            continue
        difference = max(abs(a[x, y][i] - b[x, y][i]) for i in range(3))
        total += difference
        count += 1
        dark += max(a[x, y]) < 16
        if difference > 24:
            far += 1
            m[x, y] = 255
marks.save(sys.argv[3])
mean = total / count
share = far / count
print("mean difference per pixel %.3f, share of pixels far apart %.5f, share of black pixels %.3f"
      % (mean, share, dark / count))
if dark / count > 0.5:
    sys.exit("FAIL: the editor's window is mostly black")
# Both are drawn by the same code from the same settings: only antialiasing may differ a little.
if mean >= 0.5 or share >= 0.0005:
    sys.exit("FAIL: Ardour's picture of the editor is not the snapshot's (see difference.png)")
EOF

# Quit as a user does: Session > Quit, and "Just quit" if Ardour asks about unsaved changes.
main_window=$(xdotool search --name " - Ardour\$" 2>/dev/null | head -n 1)
[ -n "$main_window" ] && xdotool key --window "$main_window" ctrl+q
deadline=$((SECONDS + 20))
while [ "$SECONDS" -lt "$deadline" ]; do
  kill -0 "$ardour_group" 2>/dev/null || break
  prompt=$(xdotool search --name "^Unsaved Session\$" 2>/dev/null | head -n 1)
  # The middle of the prompt's three buttons, where Ardour puts "Just quit".
  [ -n "$prompt" ] && xdotool mousemove --window "$prompt" 160 126 click 1 && sleep 0.5
  sleep 0.1
done
if kill -0 "$ardour_group" 2>/dev/null; then
  fail "Ardour did not quit within 20 s"
fi
wait "$ardour_group"
status=$?
[ "$status" -eq 0 ] || { tail -n 30 "$artefacts/ardour.log"; fail "Ardour ended with status $status"; }
echo "Ardour showed the $format editor like the snapshot and quit; pictures in $artefacts"
