#!/usr/bin/env bash
# make demo: Velmora.exe plays the practice game under Wine (Xvfb when DISPLAY
# is unset): the home edition with F10 and F3 on through a random scenario of
# rows, beats and the lobby's prompts; prints the game's summary (rows, beats,
# prompts answered and missed) and saves screenshots under build/demo. ARCH=i686 plays
# with the 32-bit build under 32-bit Wine (default x86_64). Until the helper
# is built, the practice stage is played by the scripted player.
set -euo pipefail
cd "$(dirname "$0")/.."
arch=${ARCH:-x86_64}
case "$arch" in
  x86_64|i686) ;;
  *) echo "demo: ARCH must be x86_64 or i686, not '$arch'" >&2; exit 2 ;;
esac
if [[ -e dist/$arch/Velmora.exe && -e dist/$arch/dm.dll ]]; then
  exec python3 tests/dance-e2e/demo_helper.py --dist "dist/$arch" "$@"
fi
echo "demo: dist/$arch/Velmora.exe is not built yet; the scripted player plays instead"
exec python3 scripts/demo.py --dist "dist/$arch" "$@"
