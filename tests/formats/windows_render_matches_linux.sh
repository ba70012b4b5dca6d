#!/usr/bin/env bash
# windows_render_matches_linux.sh WORK LINUX_RENDER LINUX_MODULE WINE_RUN WINE_PREFIX WINDOWS_RENDER WINDOWS_MODULE
# Renders one input through a deliverable's Linux build and, under wine, through its Windows build, with the
# same settings, and requires the two outputs to be the same bit for bit: the engine uses its own math functions
# and no C library's, so nothing in its output depends on the system. Samples travel as raw little-endian 64-bit
# files (oxlen-raw-render), as there is no Windows build of libsndfile.
set -euo pipefail
work=$1 linux_render=$2 linux_module=$3 wine_run=$4 wine_prefix=$5 windows_render=$6 windows_module=$7

for needed in "$linux_render" "$linux_module"; do
  if [ ! -e "$needed" ]; then
    echo "FAIL: $needed is missing: build the Linux default preset first (scripts/test does)"
    exit 1
  fi
done
rm -rf "$work"
mkdir -p "$work/data-home"
cd "$work"
# No user default preset on either side: an empty data folder here, a fresh wine user there.
export XDG_DATA_HOME=$work/data-home

"$linux_render" --test-signal input.f64 --channels 2 --frames 96000
# Settings that reach every stage but the vari-gain one: thresholds, mid/side, 16 sub-steps, pentode, μ-Diff,
# input gain, automatic release, at another sample rate.
busy=(--rate 44100 --set-normalized 2=0.8 --set-normalized 10=0.7 --set-normalized 19=1 --set-normalized 20=1
      --set-normalized 29=0 --set-normalized 32=0.7 --set-normalized 24=0.7 --set-normalized 33=1)
status=0
render_and_compare() {
  local name=$1 tolerance=$2
  shift 2
  "$linux_render" --plugin "$linux_module" input.f64 "$name-linux.f64" --channels 2 "$@"
  "$wine_run" "$wine_prefix" "$windows_render" --plugin "$windows_module" input.f64 "$name-windows.f64" \
    --channels 2 "$@"
  echo -n "$name (within $tolerance): "
  "$linux_render" --compare "$name-linux.f64" "$name-windows.f64" --tolerance "$tolerance" || status=1
  # A render that left the input as it was would prove nothing.
  if "$linux_render" --compare input.f64 "$name-linux.f64" --tolerance 0 >/dev/null; then
    echo "FAIL: the $name output equals the input"
    status=1
  fi
}
render_and_compare default 0
render_and_compare busy 0 "${busy[@]}"
render_and_compare vari-gain 0 "${busy[@]}" --set-normalized 17=0.6
exit $status
