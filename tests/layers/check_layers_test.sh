#!/bin/sh
# The layer check must fail on a tree where dance/ includes ui/, naming the line.
here=$(dirname "$0")
out=$(sh "$here/check_layers.sh" "$here/upward_include" 2>&1)
status=$?
echo "$out"
[ $status -ne 0 ] || { echo "the check passed a tree with an upward include"; exit 1; }
echo "$out" | grep -q 'dance/step.h:2: dance/ includes ui/' || { echo "the check did not name the include"; exit 1; }
