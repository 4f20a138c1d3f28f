#!/usr/bin/env bash
# Checks that the skin DLL exports exactly its eleven entry points, undecorated.
# Usage: check_exports.sh OBJDUMP DLL EXPECTED_FORMAT (pei-i386 or pei-x86-64)
set -euo pipefail
objdump="$1"
dll="$2"
expected_format="$3"
expected="Button Clear Control Error Font Init License Page Redraw Space Validate"
# The export name table lists "[ordinal] name" lines after "[Ordinal/Name Pointer] Table".
actual="$("$objdump" -p "$dll" | awk '/\[Ordinal\/Name Pointer\] Table/{t=1;next} t&&/^[[:space:]]*\[/{print $NF;next} t&&NF==0{t=0}' | sort | tr '\n' ' ' | sed 's/ $//')"
format="$("$objdump" -f "$dll" | sed -n 's/.*file format //p')"
echo "format: $format"
echo "exports: $actual"
if [[ "$format" != "$expected_format" ]]; then
  echo "expected format: $expected_format" >&2
  exit 1
fi
if [[ "$actual" != "$expected" ]]; then
  echo "expected exports: $expected" >&2
  exit 1
fi
