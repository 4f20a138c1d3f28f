#!/usr/bin/env bash
# Checks that shipped Windows programs carry the compiler's runtime inside them: no import of a
# libgcc, libstdc++ or libwinpthread DLL, which a user's machine does not have.
# Usage: check_runtime_imports.sh OBJDUMP FILE...   (objdump reads PE32 and PE32+ alike)
set -euo pipefail
objdump="$1"
shift
status=0
for file in "$@"; do
  imports="$("$objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')"
  echo "$(basename "$file"): $(echo "$imports" | tr '\n' ' ')"
  # Every Windows program imports KERNEL32; without it the table was not read at all.
  if ! grep -qix 'kernel32\.dll' <<<"$imports"; then
    echo "  no import table read from $file" >&2
    status=1
  fi
  if runtime="$(grep -iE '^(libgcc|libstdc\+\+|libwinpthread)' <<<"$imports")"; then
    echo "  imports the compiler's runtime: $(echo "$runtime" | tr '\n' ' ')" >&2
    status=1
  fi
done
exit "$status"
