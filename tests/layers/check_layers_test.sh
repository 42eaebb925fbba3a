#!/bin/sh
# The layer check, run against the real layer list on each small tree of
# cases/, must fail naming exactly the includes its folders may not make (file,
# line and the path included) and the folders the list leaves out, and nothing
# else: the allowed includes beside them in the same trees pass.
#   upward_include    dance/ includes ui/, vision/ includes plugin/, the window
#                     library includes the image host above it; a folder the
#                     list leaves out
#   runtime_wrapper   the image host includes an application wrapper
#                     (platform/); its contract include passes
#   window_internals  the application and the image host include the window
#                     library's internals; the library's own door passes
#   host_includes_service  the image host includes a helper service, and a
#                     service the host's state; the runtime's own folder
#                     joining both, and the host's named tools, pass
#   app_includes_runtime   the application includes the host's and a
#                     service's internals; its own wrappers pass
#   retired_paths     the old container folder and other moved paths, from a
#                     tool, the runtime and a test (whose folder may include
#                     anything else)
here=$(cd "$(dirname "$0")" && pwd)
list="$here/../../docs/architecture.md"
failed=0

check_case() {
  name=$1 expected=$2
  out=$(sh "$here/check_layers.sh" "$here/cases/$name" "$list" 2>&1)
  status=$?
  got=$(echo "$out" | sed -E 's/(includes [^,]+,).*/\1/' | sort)
  if [ $status -ne 1 ]; then
    printf '%s: the check exited with %s, not 1\n%s\n' "$name" "$status" "$out"
    failed=1
  elif [ "$got" != "$expected" ]; then
    printf '%s:\nexpected:\n%s\ngot:\n%s\n' "$name" "$expected" "$got"
    failed=1
  else
    echo "$name: caught as expected"
  fi
}

check_case upward_include 'dance/step.h:2: dance/ includes ui/panel_view.h,
runtime/windows/font.h:3: runtime/windows/ includes runtime/host/runtime_state.h,
scratch/: not in the layer list
vision/find.h:2: vision/ includes plugin/picture_cache.h,'

check_case runtime_wrapper 'runtime/host/entries.cpp:3: runtime/host/ includes platform/runtime.h,'

check_case window_internals 'runtime/host/messages.cpp:2: runtime/host/ includes runtime/windows/ui_work.h,
ui/toggle_click.cpp:2: ui/ includes runtime/windows/windows_state.h,'

check_case host_includes_service 'runtime/host/shutdown.cpp:2: runtime/host/ includes runtime/settings/settings_file.h,
runtime/settings/settings_file.cpp:3: runtime/settings/ includes runtime/host/runtime_state.h,'

check_case app_includes_runtime 'dance/auto_start.cpp:2: dance/ includes runtime/user_input/user_input_record.h,
ui/kept_settings.cpp:2: ui/ includes runtime/host/core_commands.h,'

check_case retired_paths 'runtime/host/image_start.cpp:2: runtime/host/ includes loader/hand_off.h,
runtime/host/image_start.cpp:3: runtime/host/ includes runtime/windows/windows.h,
tests/app_image/image_test.cpp:2: tests/ includes image/bytes.h,
tools/imagedump/main.cpp:2: tools/imagedump/ includes image/image.h,'

exit $failed
