#!/usr/bin/env bash
# windows_snapshot_matches_linux.sh WORK LINUX_SNAPSHOT WINE_RUN WINE_PREFIX WINDOWS_SNAPSHOT
# Draws the whole editor with the same settings through oxlen-snapshot's Linux build (Cairo) and, under wine,
# its Windows build (GDI+), and requires the two pictures to be the same as oxlen-snapshot --compare judges
# them: antialiasing and glyph rendering may differ, a missing, moved or wrongly turned part or another font may
# not. Each case is also compared with a picture of other settings, which must fail, so that a comparison that
# lets everything through cannot pass.
set -euo pipefail
work=$1 linux_snapshot=$2 wine_run=$3 wine_prefix=$4 windows_snapshot=$5

if [ ! -x "$linux_snapshot" ]; then
  echo "FAIL: $linux_snapshot is missing: build the Linux default preset first (scripts/test does)"
  exit 1
fi
rm -rf "$work"
mkdir -p "$work/data-home"
cd "$work"
# No user default preset on either side: an empty data folder here, a fresh wine user there.
export XDG_DATA_HOME=$work/data-home

# Knobs turned, switches and levers over, meters and readouts moving, the side-chain choices and the release
# sync changed, with the channel controls unlinked so that the two sides differ.
busy=(--set 23=0 --set 0=0 --set 1=-6 --set 2=18 --set 3=0 --set 4=5 --set 5=1200 --set 6=900 --set 7=-12
      --set 8=0 --set 9=4 --set 10=30 --set 12=33 --set 13=180 --set 17=60 --set 18=1 --set 19=1 --set 20=3
      --set 21=1 --set 22=-10 --set 24=5 --set 25=-3 --set 27=0.8 --set 28=1 --set 29=0 --set 31=40 --set 32=70
      --set 33=1 --set 35=3 --set 38=1 --set 40=0 --set 41=1 --needle 0.3,0.8 --readout -3.5,-12)
status=0
snapshot_and_compare() {
  local name=$1
  shift
  "$linux_snapshot" "$name-linux.png" "$@"
  "$wine_run" "$wine_prefix" "$windows_snapshot" "$name-windows.png" "$@"
  echo -n "$name: "
  "$linux_snapshot" --compare "$name-linux.png" "$name-windows.png" --difference "$name-difference.png" || status=1
}
snapshot_and_compare default-1x --scale 1
snapshot_and_compare default-2x --scale 2
snapshot_and_compare busy-1x --scale 1 "${busy[@]}"
snapshot_and_compare busy-2x --scale 2 "${busy[@]}"

# Other settings must not pass for the same picture.
for scale in 1x 2x; do
  if "$linux_snapshot" --compare "default-$scale-linux.png" "busy-$scale-windows.png" >/dev/null; then
    echo "FAIL: at $scale the default editor and the busy one compare as the same"
    status=1
  fi
done
exit $status
