#!/usr/bin/env bash
# make demo: runs the practice stage under Wine (Xvfb when DISPLAY is unset),
# played through the input driver; prints the game's summary and saves a
# screenshot under build/demo.
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 scripts/e2e/demo.py "$@"
