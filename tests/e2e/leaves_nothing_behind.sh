#!/bin/sh
# leaves_nothing_behind.sh PROGRAM [ARGUMENT...]: runs the program with a
# temporary folder of its own and fails when the program left anything in it.
tmp=$(mktemp -d) || exit 1
TMPDIR=$tmp "$@" >/dev/null
status=$?
left=$(ls -A "$tmp")
rm -rf "$tmp"
if [ -n "$left" ]; then
  echo "left behind in the temporary folder: $left"
  exit 1
fi
exit $status
