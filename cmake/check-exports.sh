#!/bin/sh
# check-exports.sh MODULE SYMBOL...: passes when the module's defined dynamic symbols are exactly the symbols
# given (in any order).
module=$1
shift
exports=$(nm -D --defined-only "$module" | awk '{print $3}' | sort | tr '\n' ' ')
expected=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
echo "exports: $exports"
test "$exports" = "$expected"
