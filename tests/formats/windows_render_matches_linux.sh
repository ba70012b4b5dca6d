#!/usr/bin/env bash
# windows_render_matches_linux.sh WORK LINUX_RENDER LINUX_MODULE WINE_RUN WINE_PREFIX WINDOWS_RENDER WINDOWS_MODULE
# Renders one input through a deliverable's Linux build and, under wine, through its Windows build, with the
# same settings, and requires the two outputs to agree within 1e-12 (1e-5 with the vari-gain stage at work, see
# below). Samples travel as raw little-endian 64-bit files (oxlen-raw-render), as there is no Windows build of
# libsndfile.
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
# The C libraries' exp, log, cosh and the like differ in the last bit for some arguments. Everywhere but in the
# vari-gain stage that stays a difference of that size (measured: none with the defaults, below 1e-15 with the
# busy settings). The stage's anti-aliased tanh divides differences of its antiderivative by the small step
# between two samples, which magnifies such a last-bit difference many times, and the detector carries it on:
# with the stage at work the renders part by up to a few 1e-6 (measured 6.5e-7 here, up to 3.3e-6 with other
# settings), far below hearing, so that case is held to 1e-5.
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
render_and_compare default 1e-12
render_and_compare busy 1e-12 "${busy[@]}"
render_and_compare vari-gain 1e-5 "${busy[@]}" --set-normalized 17=0.6
exit $status
