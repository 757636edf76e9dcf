#!/bin/sh
# Runs a test program under a virtual X server of its own. Xvfb chooses a
# free display itself and writes its number once it takes connections
# (-displayfd): the X11 entries start their servers at the same moment, and
# a number picked beforehand (xvfb-run -a) may be taken by another, whose
# end then takes this program's server with it. Without Xvfb the program
# still runs, and its X11 tests report themselves skipped.
if ! command -v Xvfb >/dev/null 2>&1; then
  VANTOREL_NO_XVFB=1 exec "$@"
fi
number=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$number" 2>/dev/null &
server=$!
tries=0
while [ ! -s "$number" ] && [ "$tries" -lt 600 ] && kill -0 "$server" 2>/dev/null; do
  sleep 0.1
  tries=$((tries + 1))
done
display=$(head -n 1 "$number")
rm -f "$number"
if [ -z "$display" ]; then
  kill "$server" 2>/dev/null
  echo "error: Xvfb did not start" >&2
  exit 1
fi
DISPLAY=":$display" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
