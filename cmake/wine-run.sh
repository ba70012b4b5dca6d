#!/usr/bin/env bash
# wine-run.sh PREFIX PROGRAM [ARGS...]: runs a Windows program of the tests under wine in the tests' prefix, as
# a user of its own (the program's name and this run's process number) whose profile starts empty and is
# removed afterwards. Like each Linux test process with its data folder, each run then has a local
# application-data folder of its own, so runs at the same time never share user preset files.
set -euo pipefail
export WINEPREFIX=$1
shift
export WINEDEBUG=-all
"$(dirname "$0")/wine-session.sh" prefix "$WINEPREFIX" >&2
user=$(basename "$1" .exe)-$$
profile="$WINEPREFIX/drive_c/users/$user"
mkdir -p "$profile/AppData/Local/Temp"
status=0
USER=$user wine "$@" || status=$?
rm -rf "$profile"
exit $status
