#!/usr/bin/env bash
# wine-run.sh PREFIX PROGRAM [ARGS...]: runs a Windows program of the tests under wine in the tests' prefix, as
# a user of its own named after the program whose profile starts empty. Like each Linux test process with its
# data folder, each program then has a local application-data folder of its own, so programs that run at once
# never share user preset files.
set -euo pipefail
export WINEPREFIX=$1
shift
export WINEDEBUG=-all
"$(dirname "$0")/wine-session.sh" prefix "$WINEPREFIX" >&2
user=$(basename "$1" .exe)
profile="$WINEPREFIX/drive_c/users/$user"
rm -rf "$profile"
mkdir -p "$profile/AppData/Local/Temp"
USER=$user exec wine "$@"
