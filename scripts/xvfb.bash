# Sourced by the scripts that run programs on an X server in memory.

# startXvfb FILE [ARGUMENT...]: starts Xvfb on a free display with the given arguments, waits up
# to 10 s for it to write the display's number to FILE, and exports DISPLAY. XvfbPid holds the
# server's process id. -noreset: otherwise the server resets (~100 ms) each time its last client
# leaves.
startXvfb() {
  local numberFile=$1
  shift
  Xvfb -displayfd 3 -nolisten tcp -noreset "$@" 3>"$numberFile" 2>/dev/null &
  XvfbPid=$!
  for _ in $(seq 100); do
    [ -s "$numberFile" ] && break
    sleep 0.1
  done
  [ -s "$numberFile" ] || { echo "Xvfb did not start." >&2; return 1; }
  export DISPLAY=":$(cat "$numberFile")"
}

# stopProcesses [PID...]: ends each process and waits for it; an empty PID, or a process that has
# ended already, is no failure, so a clean-up under `set -e` runs to its end.
stopProcesses() {
  local pid
  for pid in "$@"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
