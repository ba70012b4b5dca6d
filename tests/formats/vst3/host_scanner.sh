#!/usr/bin/env bash
# Loads the VST3 bundle in the plug-in scanner of a real host (Ardour) and checks what it reports and caches.
# Usage: host_scanner.sh BUNDLE.vst3
# The scanner exits 0 even when a bundle fails to load and hangs on a bundle that hangs: the verdict comes from
# its output, under a timeout, with a private HOME so that no cache of a former run answers.
set -uo pipefail
bundle=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

output=$(HOME=$home LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 /usr/lib/ardour7/ardour-vst3-scanner -v "$bundle" 2>&1)
status=$?
echo "$output"
if [ "$status" -ne 0 ]; then
  echo "FAIL: the scanner ended with status $status"; exit 1
fi
expected=(
  'Found Plugin: Qeb Oxlen'
  "Class: 0 'Qeb Oxlen' 'Audio Module Class'"
  'VST3: media: kAudio dir: kInput type: kMain n_busses: 2'
  'VST3: - bus: 0 count: 2'
  'VST3: media: kAudio dir: kInput type: kAux n_busses: 2'
  'VST3: - bus: 1 count: 2'
  'VST3: media: kAudio dir: kOutput type: kMain n_busses: 1'
)
for text in "${expected[@]}"; do
  if ! grep -qF -- "$text" <<<"$output"; then
    echo "FAIL: the scanner did not report: $text"; exit 1
  fi
done

# The cache entry the scanner wrote: our class identifier, names, category and buses.
cache=$(find "$home" -name '*.v3i' -type f | head -n 1)
if [ -z "$cache" ]; then
  echo "FAIL: the scanner wrote no cache entry"; exit 1
fi
entry=$(cat "$cache")
for text in 'uid="0DE7AEF2DE004E4F544C4D535165627A"' 'name="Qeb Oxlen"' 'vendor="Tellmarsh"' 'category="Fx|Dynamics"' \
    'version="1.0.7"' 'n_inputs="2"' 'n_outputs="2"' 'n_aux_inputs="2"'; do
  if ! grep -qF -- "$text" <<<"$entry"; then
    echo "FAIL: the cache entry lacks $text"; exit 1
  fi
done
echo "the Ardour VST3 scanner found the plug-in"
