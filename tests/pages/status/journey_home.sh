# The set-up that the Status section's drive journeys share, sourced once
# `drive` is set: a fresh fixture home in a temporary root, removed when the
# journey ends, and `drive_run OUT ARGS...`, which runs the drive into OUT
# and ends the journey with the drive's error output when it fails.
# A journey with processes or locks of its own defines `journey_cleanup`;
# it runs before the root is removed.
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d)
journey_exit() {
  if declare -F journey_cleanup >/dev/null; then journey_cleanup; fi
  rm -rf "$root"
}
trap journey_exit EXIT
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
export HOME=$root/home QT_QPA_PLATFORM=offscreen TI_NO_OPLOG=
mkdir -p "$HOME/.config"

drive_run() {
  local out=$1
  shift
  "$drive" "$@" >"$out" 2>"$root/err"
  local code=$?
  if [ "$code" != 0 ]; then
    echo "FAIL: exit $code: $(cat "$root/err")" >&2
    exit 1
  fi
}
