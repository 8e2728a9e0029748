# Shared by the Analyze journeys: a fixture home under a fresh temporary
# folder, and checks over the drive's dump lines.

T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
export HOME="$T/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
export TI_NO_OPLOG=
export QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
HOME=$(cd "$HOME" && pwd -P)
export HOME

fail() {
  echo "journey: $*" >&2
  exit 1
}

# A file of exactly N bytes, all of them written.
bytes() {
  mkdir -p "$(dirname "$1")"
  head -c "$2" /dev/zero >"$1"
}

# The dump number K of the output, one JSON line per widget.
dump() {
  awk -v k="$2" '/^\{"dump":/ { n++; next } n == k' "$1"
}

# Whether some line of the text holds every given fragment.
has() {
  local text="$1"
  shift
  local lines="$text"
  for fragment in "$@"; do
    lines=$(printf '%s\n' "$lines" | grep -F -- "$fragment" || true)
  done
  [ -n "$lines" ]
}

expect() {
  has "$@" || fail "no line with: ${*:2}"
}

expect_not() {
  if has "$@"; then fail "a line with: ${*:2}"; fi
}
