#!/bin/sh
# Fails when a file includes something its folder may not include, or when a
# folder with sources is missing from the layer list. The list is the
# ```layers block of docs/architecture.md: one line a folder,
#   FOLDER: ALLOWED...   # comment
# where ALLOWED are folders or single files ("-" nothing, "*" anything).
# A file belongs to the longest listed folder that holds it; it may always
# include the files of that folder. The line "retired: PATHS..." names folders
# and files that a move took away: an include of one fails in every folder,
# "*" or not, so a stale path cannot come back.
# Usage: check_layers.sh ROOT [LIST_FILE]   (LIST_FILE: ROOT/docs/architecture.md)
root=${1:?usage: check_layers.sh ROOT [LIST_FILE]}
list=${2:-$root/docs/architecture.md}
[ -r "$list" ] || { echo "cannot read the layer list $list" >&2; exit 2; }
case $list in /*) ;; *) list=$PWD/$list ;; esac
cd "$root" || exit 2

layers=$(awk '/^```layers[[:space:]]*$/ { on = 1; next } on && /^```/ { exit } on' "$list")
[ -n "$layers" ] || { echo "$list has no \`\`\`layers block" >&2; exit 2; }

# The check's own fixture trees (tests/layers/cases) break the rules on
# purpose; its test runs it on each of them as a root of its own.
sources=$(find . \( -path ./build -o -path './build-*' -o -path ./dist -o -path ./.git -o -path ./tests/layers/cases \) -prune -o \
               -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cpp' -o -name '*.S' \) -print |
          sed 's|^\./||' | sort)
# file:line:path for every quoted include of a path with a folder in it.
includes=$(echo "$sources" | xargs grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/[^"]*"' /dev/null |
           sed -E 's|^([^:]+:[0-9]+):.*"([^"]+)".*$|\1:\2|')

{ echo "$layers"; echo "--sources"; echo "$sources"; echo "--includes"; echo "$includes"; } | awk '
  function owner(path,   best, f) {
    best = ""
    for (f in allowed)
      if (index(path, f "/") == 1 && length(f) > length(best)) best = f
    return best
  }
  function retiredPath(path,   n, i, items) {
    n = split(retired, items, " ")
    for (i = 1; i <= n; ++i)
      if (path == items[i] || index(path, items[i] "/") == 1) return items[i]
    return ""
  }
  # A listed folder holds its files but not those of a sub-folder listed on a
  # line of its own: runtime/ may not include runtime/windows/ by being its
  # parent.
  function permitted(folder, path,   n, i, items, holder) {
    holder = owner(path)
    if (holder == folder) return 1
    n = split(allowed[folder], items, " ")
    for (i = 1; i <= n; ++i) {
      if (items[i] == "*" || path == items[i]) return 1
      if (items[i] in allowed ? holder == items[i] : index(path, items[i] "/") == 1) return 1
    }
    return 0
  }
  /^--sources$/ { part = "sources"; next }
  /^--includes$/ { part = "includes"; next }
  part == "" {
    sub(/#.*/, "")
    if ($0 !~ /:/) next
    folder = $0; sub(/:.*/, "", folder); gsub(/[[:space:]]/, "", folder)
    rest = " " $0 " "; sub(/^ [^:]*:/, " ", rest); gsub(/[[:space:]]+/, " ", rest)
    gsub(/ - /, " ", rest); sub(/^ +/, "", rest); sub(/ +$/, "", rest)
    if (folder == "retired") retired = rest
    else allowed[folder] = rest
    next
  }
  part == "sources" && $0 != "" {
    if (owner($0) == "") {
      dir = $0; sub(/\/[^\/]*$/, "", dir)
      if (!(dir in unlisted)) {
        unlisted[dir] = 1
        print dir "/: not in the layer list" > "/dev/stderr"
        status = 1
      }
    }
    next
  }
  part == "includes" && $0 != "" {
    n = split($0, field, ":")
    file = field[1]; line = field[2]; path = field[3]
    folder = owner(file)
    gone = retiredPath(path)
    if (gone != "") {
      print file ":" line ": " (folder != "" ? folder "/" : "this file") " includes " path ", which a move retired (retired: " gone ")" > "/dev/stderr"
      status = 1
      next
    }
    if (folder == "" || permitted(folder, path)) next
    target = path; sub(/\/[^\/]*$/, "", target)
    print file ":" line ": " folder "/ includes " path ", which its layer does not allow (" folder "/ may include:" (allowed[folder] != "" ? " " allowed[folder] : " nothing of ours") ")" > "/dev/stderr"
    status = 1
  }
  END { exit status }
'
