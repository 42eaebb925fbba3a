#!/bin/sh
# Fails when an application folder includes a folder on its own floor or
# above it. The floors, bottom to top (docs/architecture.md draws them):
#   platform < state < game, input < dance < workers < ui < app
# Usage: check_layers.sh ROOT
root=${1:?usage: check_layers.sh ROOT}
cd "$root" || exit 2

floor() {
  case $1 in
    platform) echo 0 ;; state) echo 1 ;; game|input) echo 2 ;; dance) echo 3 ;;
    workers) echo 4 ;; ui) echo 5 ;; app) echo 6 ;; *) echo -1 ;;
  esac
}

status=0
for folder in platform state game input dance workers ui app; do
  [ -d "$folder" ] || continue
  own=$(floor "$folder")
  # file:line:included-folder for every include of an application folder.
  found=$(grep -rnoE --include='*.h' --include='*.cpp' '^#include "[a-z_]+/' "$folder" |
          sed -E 's|^([^:]+:[0-9]+):#include "([a-z_]+)/$|\1:\2|')
  for hit in $found; do
    target=${hit##*:}
    [ "$target" = "$folder" ] && continue
    other=$(floor "$target")
    [ "$other" -lt 0 ] && continue
    if [ "$other" -ge "$own" ]; then
      echo "${hit%:*}: $folder/ includes $target/, which is not below it" >&2
      status=1
    fi
  done
done
exit $status
