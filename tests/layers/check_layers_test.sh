#!/bin/sh
# The layer check, run on a small tree against the real layer list, must fail
# naming exactly the includes its folders may not make (dance/ includes ui/,
# vision/ includes plugin/, runtime/windows/ includes the runtime core above
# it) and the folder the list leaves out, and nothing else: the allowed
# includes in the same tree (plugin/ includes vision/, the runtime core
# includes runtime/windows/) pass.
here=$(cd "$(dirname "$0")" && pwd)
out=$(sh "$here/check_layers.sh" "$here/upward_include" "$here/../../docs/architecture.md" 2>&1)
status=$?
echo "$out"
[ $status -eq 1 ] || { echo "the check exited with $status, not 1, on a tree with upward includes"; exit 1; }
expected='dance/step.h:2: dance/ includes ui/panel.h,
runtime/windows/font.h:3: runtime/windows/ includes runtime/runtime_state.h,
scratch/: not in the layer list
vision/find.h:2: vision/ includes plugin/picture_cache.h,'
got=$(echo "$out" | sed -E 's/(includes [^,]+,).*/\1/' | sort)
[ "$got" = "$expected" ] || { printf 'expected:\n%s\ngot:\n%s\n' "$expected" "$got"; exit 1; }
