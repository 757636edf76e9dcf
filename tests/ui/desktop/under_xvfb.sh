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
# A session bus of its own: without one the toolkit's first call of it
# (the system's light or dark mode) looks for a bus through the X server
# (dbus autolaunch), which on a loaded machine could hang the test for good.
bus_pid=""
if command -v dbus-daemon >/dev/null 2>&1; then
  bus=$(mktemp)
  if dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 >"$bus" 2>/dev/null; then
    DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$bus")
    export DBUS_SESSION_BUS_ADDRESS
    bus_pid=$(sed -n 2p "$bus")
  fi
  rm -f "$bus"
fi
# Never a bus of the X server's finding.
[ -n "$bus_pid" ] || export DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/vantorel-no-bus"
# A program that stalls past the time below (well inside CTest's) is told
# with its threads' stacks, where gdb is installed, and stopped.
stall=${VANTOREL_XVFB_STALL:-420}
DISPLAY=":$display" "$@" &
program=$!
waited=0
while kill -0 "$program" 2>/dev/null && [ "$waited" -lt "$stall" ]; do
  sleep 1
  waited=$((waited + 1))
done
if kill -0 "$program" 2>/dev/null; then
  echo "error: $1 still runs after $stall s; its threads:" >&2
  if command -v gdb >/dev/null 2>&1; then
    gdb -p "$program" -batch -ex "thread apply all bt 30" >&2 2>&1
  fi
  kill -9 "$program" 2>/dev/null
fi
wait "$program"
status=$?
[ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
