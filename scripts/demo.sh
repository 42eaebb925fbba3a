#!/usr/bin/env bash
# make demo: Velmora.exe plays the practice game under Wine (Xvfb when DISPLAY
# is unset): the home edition with F10 on through a random scenario; prints
# the game's summary and saves a screenshot under build/demo. Until the
# helper is built, the practice stage is played by the scripted player.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -e dist/x86_64/Velmora.exe && -e dist/x86_64/dm.dll ]]; then
  exec python3 tests/dance-e2e/demo_helper.py "$@"
fi
echo "demo: dist/x86_64/Velmora.exe is not built yet; the scripted player plays instead"
exec python3 scripts/demo.py "$@"
