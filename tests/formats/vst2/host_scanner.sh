#!/usr/bin/env bash
# Loads a VST2 module in the plug-in scanner of a real host and checks what the scanner reports.
# Usage: host_scanner.sh ardour|qtractor MODULE.so
# Both scanners exit 0 even when a module fails to load, and hang on a module that hangs: the verdict comes from
# their output, under a timeout, with a private HOME so that no cache of a former run answers.
set -uo pipefail
host=$1
module=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

case $host in
  ardour)
    output=$(HOME=$home LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 /usr/lib/ardour7/ardour-vst-scanner -v "$module" 2>&1)
    status=$?
    expected=("Found Plugin: '" "' Qeb Oxlen" 'name="Qeb Oxlen"' 'creator="Tellmarsh"' 'n_inputs="4"' 'n_outputs="2"')
    ;;
  qtractor)
    output=$(printf 'VST2:%s\n' "$module" | HOME=$home timeout 60 /usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan 2>&1)
    status=$?
    # type|name|audio ins:outs|midi ins:outs|parameters:|features|file|index|unique id
    expected=("VST|Qeb Oxlen|4:2|0:0|44:" "|$module|0|0x5165627a")
    ;;
  *)
    echo "unknown host $host"; exit 2 ;;
esac

echo "$output"
if [ "$status" -ne 0 ]; then
  echo "FAIL: the $host scanner ended with status $status"; exit 1
fi
for text in "${expected[@]}"; do
  if ! grep -qF -- "$text" <<<"$output"; then
    echo "FAIL: the $host scanner did not report: $text"; exit 1
  fi
done
echo "the $host scanner found the plug-in"
