#!/bin/sh
# Runs a test program under a virtual X server of its own. Without xvfb-run
# the program still runs, and its X11 tests report themselves skipped.
if command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$@"
fi
VANTOREL_NO_XVFB=1 exec "$@"
