# Sourced by the benchmarks that run under an X server of their own: a work
# folder removed at exit, `start_xvfb SCREEN` (e.g. 1280x1024x24) that starts
# Xvfb and exports its DISPLAY, and `ticks PID` with `hz` for CPU time.
work=$(mktemp -d)
xvfb=
cleanup() { [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

start_xvfb() {
  exec 3<> "$work/display"
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -n1 "$work/display")"
  sleep 0.5
}

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
