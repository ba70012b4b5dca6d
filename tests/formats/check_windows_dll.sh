#!/usr/bin/env bash
# check_windows_dll.sh OBJDUMP DLL EXPORT...: a Windows deliverable imports only the Windows system libraries it
# is meant to (below; every Windows has them), never a MinGW or Visual C++ runtime (users have neither), and
# exports exactly the given entry points. With --dump-file in place of OBJDUMP, DLL is a file holding the output
# of objdump -p instead (the checks' own tests).
set -euo pipefail
objdump=$1
dll=$2
shift 2
if [ "$objdump" = --dump-file ]; then
  dump=$(cat "$dll")
else
  dump=$("$objdump" -p "$dll")
fi

# The system libraries the deliverables use: the C runtime every Windows carries (msvcrt), the kernel, windows
# and input (user32), GDI and GDI+ for drawing, the shell and COM for the user's folders and web pages.
allowed="gdi32.dll gdiplus.dll kernel32.dll msvcrt.dll ole32.dll shell32.dll user32.dll"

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
unexpected=$(grep -vxF -f <(tr ' ' '\n' <<<"$allowed") <<<"$imports" || true)
if [ -n "$unexpected" ]; then
  echo "FAIL: imports libraries beyond $allowed: $(tr '\n' ' ' <<<"$unexpected")"
  exit 1
fi

exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' <<<"$dump" | sort | tr '\n' ' ')
expected=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
echo "exports: $exports"
if [ "$exports" != "$expected" ]; then
  echo "FAIL: expected exactly these exports: $expected"
  exit 1
fi
