#!/bin/sh
# Renders each man page with groff and fails on any warning it prints.
# Exits 77 (skipped) where groff is not installed.
#   check_man.sh PAGE...
command -v groff >/dev/null 2>&1 || { echo "groff is not installed"; exit 77; }
status=0
for page in "$@"; do
  warnings=$(groff -man -ww -z "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "$page:"
    echo "$warnings"
    status=1
  fi
done
exit $status
