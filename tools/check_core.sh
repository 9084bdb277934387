#!/usr/bin/env bash
# Checks that the core library calls no system: every symbol it leaves
# undefined is its own or one of the C and C++ runtime's pure functions
# (memory and string handling, formatting into a buffer, number parsing,
# allocation and exceptions). A file, stream, signal, environment or exit
# function, or one of the platform layer's, fails the check.
#   tools/check_core.sh path/to/libzelvik_core.a
set -euo pipefail
lib=$1
command -v nm >/dev/null || { echo "nm is missing"; exit 77; }
defined=$(nm --defined-only -C "$lib" | awk 'NF>=3 {$1=""; $2=""; sub(/^  /, ""); print}' | sort -u)
undefined=$(nm -u -C "$lib" | awk 'NF>=2 {$1=""; sub(/^ /, ""); print}' | sort -u)
allowed='^(mem(chr|cmp|cpy|move|set)|str(len|nlen|toll|chr|cmp)|v?snprintf|__v?snprintf_chk|__mem(cpy|move|set)_chk|operator (new|delete).*|__cxa_.*|__gxx_personality_v0|_Unwind_Resume|__stack_chk_fail|std::__throw_[a-z_]+\(.*\)|typeinfo for std::bad_alloc|vtable for std::bad_alloc|std::bad_alloc::.*|_GLOBAL_OFFSET_TABLE_|__dso_handle)$'
status=0
while IFS= read -r symbol; do
  [ -n "$symbol" ] || continue
  grep -qxF -- "$symbol" <<<"$defined" && continue
  if ! grep -qE -- "$allowed" <<<"$symbol"; then
    echo "the core calls $symbol"
    status=1
  fi
done <<<"$undefined"
[ $status -eq 0 ] && echo "the core calls no system"
exit $status
