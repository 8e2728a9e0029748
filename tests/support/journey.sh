# The opening the drive journeys share, sourced before their own steps: a
# temporary root (`root`) removed when the journey ends, whatever it holds;
# the XDG folders left to their defaults under each fixture HOME; the
# offscreen platform; the operations log on, whatever this shell says.
# `fail MESSAGE` reports a failed check, under the case under way (`case`)
# when there is one, and counts it in `failures`: the journey goes on to its
# other checks, and `journey_end NAME` fails it at the end on that count.
# A journey with processes of its own defines `journey_cleanup`; it runs
# before the root is removed.
root=$(mktemp -d)
journey_exit() {
  if declare -F journey_cleanup >/dev/null; then journey_cleanup; fi
  # A journey may leave folders unreadable to check a refusal.
  chmod -R u+rwx "$root" 2>/dev/null
  rm -rf "$root"
}
trap journey_exit EXIT
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
export QT_QPA_PLATFORM=offscreen TI_NO_OPLOG=
failures=0

fail() {
  echo "FAIL${case:+ ($case)}: $*" >&2
  failures=$((failures + 1))
}

# Waits until process PID runs PROGRAM (at most 10 s): a program started in
# the background may still be on its way through exec when the next step
# looks for it, the more so on a loaded machine.
started() {
  local program
  program=$(readlink -f "$2")
  for _ in $(seq 100); do
    [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$program" ] && return 0
    sleep 0.1
  done
  fail "process $1 never ran $2"
}

journey_end() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures checks failed" >&2
    exit 1
  fi
  echo "$1 passed"
}
