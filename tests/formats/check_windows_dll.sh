#!/usr/bin/env bash
# check_windows_dll.sh OBJDUMP DLL EXPORT...: a Windows deliverable imports only Windows system libraries (no
# MinGW runtime, no Visual C++ runtime: users have neither) and exports exactly the given entry points.
set -euo pipefail
objdump=$1
dll=$2
shift 2
dump=$("$objdump" -p "$dll")

imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump" | tr '[:upper:]' '[:lower:]' | sort -u)
echo "imports: $(tr '\n' ' ' <<<"$imports")"
if ! grep -qx kernel32.dll <<<"$imports"; then
  echo "FAIL: no import of KERNEL32.dll; not a Windows DLL?"
  exit 1
fi
runtimes=$(grep -E '^(libstdc\+\+|libgcc|libwinpthread|libssp|msvcp|vcruntime|msvcr[0-9]|ucrtbased?|api-ms-win-crt|concrt)' \
  <<<"$imports" || true)
if [ -n "$runtimes" ]; then
  echo "FAIL: imports runtime libraries: $(tr '\n' ' ' <<<"$runtimes")"
  exit 1
fi

exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' <<<"$dump" | sort | tr '\n' ' ')
expected=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
echo "exports: $exports"
if [ "$exports" != "$expected" ]; then
  echo "FAIL: expected exactly these exports: $expected"
  exit 1
fi
