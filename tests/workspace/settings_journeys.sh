#!/usr/bin/env bash
# The settings file from a shell, while windows are open on it: damaged by
# hand or cut short under an open window, two windows (two processes) on one
# home, twelve at once reaching it by two names, files the settings cannot
# be read from, and locks of every kind: held, no file, left by root (644 or
# 600), a gigabyte of zeros, a link to a file of the user's.
# usage: settings_journeys.sh PATH-OF-velmoret-drive PATH-OF-velmoret-probe
set -u
drive=$1
probe=$2
. "$(dirname "$0")/../support/journey.sh"
mkdir -p "$root/sys"
waiting=()
journey_cleanup() {
  for pid in "${waiting[@]}"; do kill "$pid" 2>/dev/null; done
}
fixture() {
  case=$1
  export HOME=$root/$1
  mkdir -p "$HOME/.config"
  settings=$HOME/.config/Velmoret.json
}
# The user the drive runs as; empty: this one.
as_user=()
# run NAME STEP...: a window, to its end; its output in $root/NAME.out.
run() {
  local name=$1
  shift
  "${as_user[@]}" "$drive" --sysroot "$root/sys" "$@" >"$root/$name.out" 2>"$root/$name.err"
  local code=$?
  [ "$code" = 0 ] || fail "$name: exit $code; stderr: $(cat "$root/$name.err")"
}
# start NAME STEP...: a window left running (its pid in $last), whose
# steps should reach `shot $root/NAME.ready` and then wait for $root/NAME.go.
start() {
  local name=$1
  shift
  rm -f "$root/$name.ready" "$root/$name.go"
  "$drive" --sysroot "$root/sys" "$@" >"$root/$name.out" 2>"$root/$name.err" &
  last=$!
  waiting+=("$last")
}
ready() {
  for _ in $(seq 600); do
    [ -e "$root/$1.ready" ] && return 0
    kill -0 "$2" 2>/dev/null || break
    sleep 0.1
  done
  fail "$1 never got ready; stderr: $(cat "$root/$1.err")"
}
finish() {
  touch "$root/$1.go"
  wait "$2"
  local code=$?
  [ "$code" = 0 ] || fail "$1: exit $code; stderr: $(cat "$root/$1.err")"
}
# The status line the window NAME showed in its last dump (with "first":
# its first).
status_of() {
  grep -F '"objectName":"statusText"' "$root/$1.out" | if [ "${2:-}" = first ]; then head -1; else tail -1; fi |
    sed 's/.*"text":"\([^"]*\)".*/\1/'
}
# The stored "Never clean" list, one entry a line.
excluded() {
  python3 -c 'import json,sys; print("\n".join(sorted(json.loads(json.load(open(sys.argv[1])).get("excludedPaths", "[]")))))' \
    "$settings"
}
stored() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1])).get(sys.argv[2]))' "$settings" "$1"; }
sound_settings() {
  printf '{"appearance": "Light", "cleanRemoval": "trash", "excludedPaths": "[\\"%s/keep\\"]", "migratedLegacySettings": true}\n' \
    "$HOME" >"$settings"
}

# A window is open; the file is damaged under it, then Appearance changes.
for damage in comma empty; do
  fixture "damaged-$damage"
  sound_settings
  start window page Settings shot "$root/window.ready" wait-file "$root/window.go" \
    choose Appearance Dark wait-idle dump
  window=$last
  ready window "$window"
  if [ "$damage" = comma ]; then
    sed -i 's/}$/,}/' "$settings"
  else
    : >"$settings"
  fi
  cp "$settings" "$root/damaged"
  if [ "$damage" = comma ]; then
    # Another window starts on it: it keeps a copy and leaves the file at
    # its name, so that the open window still writes back what it read.
    run other dump
    cmp -s "$settings" "$root/damaged" || fail "the damaged file left its name before anything was written"
    status_of other first | grep -qF "The old file was kept as ~/.config/Velmoret.json.damaged-" ||
      fail "the other window said: $(status_of other first)"
  fi
  finish window "$window"
  [ "$(stored appearance)" = Dark ] || fail "the appearance was not stored"
  [ "$(stored cleanRemoval)" = trash ] || fail "the removal choice was lost"
  [ "$(stored migratedLegacySettings)" = True ] || fail "the migration mark was lost"
  [ "$(excluded)" = "$HOME/keep" ] || fail "the Never clean list was lost: $(excluded)"
  copies=("$settings".damaged-*)
  if [ "$damage" = comma ]; then
    [ "${#copies[@]}" = 1 ] && cmp -s "${copies[0]}" "$root/damaged" || fail "the damaged file was not kept as it was"
    status_of window | grep -qF "The damaged file was kept as ~/.config/Velmoret.json.damaged-" ||
      fail "the status line said: $(status_of window)"
  else
    [ ! -e "${copies[0]}" ] || fail "an empty file was kept"
    status_of window | grep -qF "was empty, so it was written again" || fail "the status line said: $(status_of window)"
  fi
done

# Two windows on one home: the second opens first and adds its entry after
# the first has stored its own.
fixture two-windows
sound_settings
start second page Settings shot "$root/second.ready" wait-file "$root/second.go" \
  click "Add exclusion" type "$HOME/two" key Return wait-idle dump
second=$last
ready second "$second"
mkdir "$HOME/one" "$HOME/two"
run first page Settings click "Add exclusion" type "$HOME/one" key Return wait-idle
finish second "$second"
[ "$(excluded)" = "$(printf '%s\n' "$HOME/keep" "$HOME/one" "$HOME/two")" ] || fail "the stored list is $(excluded)"
for entry in keep one two; do
  grep -qF "\"text\":\"$HOME/$entry\"" "$root/second.out" || fail "the second window does not list $entry"
done

# A removal confirmed in one window after the other stored "Never clean"
# for the item refuses it.
fixture removal
mkdir -p "$HOME/.cache/pip"
head -c 3000000 /dev/zero >"$HOME/.cache/pip/data.bin"
"$probe" --sysroot "$root/sys" clean-scan >"$root/scan"
title=$(grep -F '"path":"~/.cache/pip"' "$root/scan" | sed 's/.*"title":"\([^"]*\)".*/\1/')
size=$(grep -F '"path":"~/.cache/pip"' "$root/scan" | sed 's/.*"bytes":\([0-9]*\).*/\1/')
start remover click "Scan your Mac" wait-idle key Return click "Delete $("$probe" bytes "$size")" \
  shot "$root/remover.ready" wait-file "$root/remover.go" answer "Permanently delete" wait-idle
remover=$last
ready remover "$remover"
run keeper click "Scan your Mac" wait-idle key Return click-in "Actions for $title" "Always keep this"
finish remover "$remover"
[ -e "$HOME/.cache/pip/data.bin" ] || fail "the kept item was removed"
log=$HOME/Library/Logs/Velmoret/operations.log
grep -qF "SKIPPED $HOME/.cache/pip" "$log" || fail "the removal did not skip the kept item"
! grep -qF " REMOVED " "$log" || fail "the removal removed something"

# Settings that cannot be read: the window opens, says why (until another
# page clears the status line), and leaves the file as it is when a setting
# changes.
check_unread() {
  local why=$1 before=$2
  run window dump page Settings choose Appearance Dark wait-idle dump
  as_user=()
  status_of window first | grep -qF "could not be read: $why." || fail "the status line said: $(status_of window first)"
  [ "$(stat -c '%F %s %Y' "$settings")" = "$before" ] || fail "the file changed"
  [ ! -e "$settings.lock" ] || fail "a lock was taken on a file that is not written"
}
fixture fifo
mkfifo "$settings"
check_unread "it is not a regular file" "$(stat -c '%F %s %Y' "$settings")"
fixture device
ln -s /dev/zero "$settings"
check_unread "it is not a regular file" "$(stat -c '%F %s %Y' "$settings")"
fixture unreadable
sound_settings
chmod 000 "$settings"
if [ "$(id -u)" = 0 ]; then
  # Root reads it anyway: the window runs as nobody, in a home nobody owns,
  # from a copy of the drive that nobody can reach.
  chmod 755 "$root"
  chown -R 65534:65534 "$HOME" "$root/sys"
  mkdir -m 755 "$root/bin"
  cp "$drive" "$root/bin/"
  cp -R "$(dirname "$drive")/Velmoret_Velmoret.bundle" "$root/bin/"
  chmod -R a+rX "$root/bin"
  drive_as_root=$drive
  drive="$root/bin/$(basename "$drive")"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups env -u XDG_RUNTIME_DIR)
fi
check_unread "permission denied" "$(stat -c '%F %s %Y' "$settings")"
drive=${drive_as_root:-$drive}
fixture legacy
mkfifo "$HOME/.config/local.tirnclone.TirnClone.json"
run window dump page Settings choose Appearance Dark wait-idle dump
status_of window first |
  grep -qF "The old settings file ~/.config/local.tirnclone.TirnClone.json could not be read: it is not a regular file." ||
  fail "the status line said: $(status_of window first)"
[ -p "$HOME/.config/local.tirnclone.TirnClone.json" ] || fail "the legacy file changed"
[ "$(stored appearance)" = Dark ] || fail "the appearance was not stored"
[ "$(stored migratedLegacySettings)" = None ] || fail "the migration was marked done"

# The settings lock. A window whose change misses the lock (another process
# holds it past the wait) goes on reading the file: what another window then
# keeps out of Clean is neither listed nor removed by it, and its own entry
# is saved with its next change.
# hold_lock: another process holds the lock (its pid in $holder), as
# QLockFile holds it: the holder's id, name and machine, and a flock.
hold_lock() {
  rm -f "$root/holder.ready"
  python3 -c 'import fcntl, os, socket, sys, time
f = open(sys.argv[1], "w")
f.write("%d\nVelmoret\n%s\n" % (os.getpid(), socket.gethostname()))
f.flush()
fcntl.flock(f, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
time.sleep(600)' "$settings.lock" "$root/holder.ready" &
  holder=$!
  waiting+=("$holder")
  for _ in $(seq 100); do [ -e "$root/holder.ready" ] && break; sleep 0.1; done
}
# The holder dies; its lock is left behind, to be broken.
drop_lock() {
  kill "$holder"
  wait "$holder" 2>/dev/null
}
fixture lock-held
sound_settings
sed -i 's/"trash"/"permanent"/' "$settings"
mkdir -p "$HOME/one" "$HOME/x" "$HOME/.cache/pip" "$HOME/.cache/yarn"
head -c 3000000 /dev/zero >"$HOME/.cache/pip/data.bin"
head -c 2000000 /dev/zero >"$HOME/.cache/yarn/data.bin"
yarn_size=$("$probe" --sysroot "$root/sys" clean-scan | grep -F '"path":"~/.cache/yarn"' | sed 's/.*"bytes":\([0-9]*\).*/\1/')
hold_lock
# Its own entry added and taken out again cancel out; an entry the file
# holds cannot be taken out: the row stays, and each try says why.
start waiter page Settings click "Add exclusion" type "$HOME/one" key Return wait-idle dump \
  click "Add exclusion" type "$HOME/x" key Return wait-idle click-in "$HOME/x" "Remove exclusion" wait-idle \
  click-in "$HOME/keep" "Remove exclusion" wait-idle dump page Clean page Settings \
  click-in "$HOME/keep" "Remove exclusion" wait-idle dump \
  shot "$root/waiter.ready" wait-file "$root/waiter.go" \
  page Clean click "Scan your Mac" wait-idle click "Review $("$probe" bytes "$yarn_size")" dump \
  click "Delete $("$probe" bytes "$yarn_size")" \
  answer "Permanently delete" wait-idle page Settings choose Appearance Dark wait-idle dump
waiter=$last
ready waiter "$waiter"
drop_lock
run keeper click "Scan your Mac" wait-idle key Return click-in "Actions for pip Cache" "Always keep this"
# Another window then keeps the entry the waiting window added and took out.
run other page Settings click "Add exclusion" type "$HOME/x" key Return wait-idle
finish waiter "$waiter"
status_of waiter first | grep -qF "could not be written: another window held its lock file ~/.config/Velmoret.json.lock" ||
  fail "the status line said: $(status_of waiter first)"
status_of waiter first | grep -qF "Velmoret applies it in this window and saves it with the next change." ||
  fail "the status line said: $(status_of waiter first)"
not_removed="~/keep could not be removed from “Never clean” now: the settings file ~/.config/Velmoret.json could not be written (another window held its lock file ~/.config/Velmoret.json.lock longer than a change waits). Try again."
[ "$(grep -cF "\"text\":\"$not_removed\"" "$root/waiter.out")" = 2 ] ||
  fail "each try to remove ~/keep was not told: $(grep -F statusText "$root/waiter.out")"
# The row stays, the keyboard on its button, in each dump after a try.
[ "$(grep -F '"objectName":"Remove exclusion"' "$root/waiter.out" | grep -cF '"focused":true')" -ge 2 ] ||
  fail "the button lost the focus: $(grep -F '"objectName":"Remove exclusion"' "$root/waiter.out")"
[ "$(grep -F "\"objectName\":\"exclusion\",\"name\":\"$HOME/keep\"" "$root/waiter.out" | wc -l)" -ge 3 ] ||
  fail "the row of ~/keep went"
! grep -qF '"text":"pip Cache"' "$root/waiter.out" || fail "the waiting window listed the kept item"
[ -e "$HOME/.cache/pip/data.bin" ] || fail "the kept item was removed"
[ ! -e "$HOME/.cache/yarn/data.bin" ] || fail "the rest was not removed"
[ "$(excluded)" = "$(printf '%s\n' "$HOME/.cache/pip" "$HOME/keep" "$HOME/one" "$HOME/x")" ] ||
  fail "the stored list is $(excluded)"
[ "$(stored appearance)" = Dark ] || fail "the appearance was not stored"
[ "$(stored cleanRemoval)" = permanent ] || fail "the removal choice was lost"

# An entry added and taken out again while the lock is held leaves nothing
# to save: the file is as it was, and neither the window nor its quit says
# anything was saved or lost.
fixture lock-held-cancel
sound_settings
mkdir -p "$HOME/x"
before=$(cat "$settings")
hold_lock
run window page Settings click "Add exclusion" type "$HOME/x" key Return wait-idle \
  click-in "$HOME/x" "Remove exclusion" wait-idle dump page Clean page Settings wait-idle dump
drop_lock
[ "$(cat "$settings")" = "$before" ] || fail "the file changed: $(cat "$settings")"
! grep -qF '"quitNotice"' "$root/window.out" || fail "the quit told: $(grep -F quitNotice "$root/window.out")"
! grep -F statusText "$root/window.out" | grep -qF "are saved in" || fail "a save was told: $(status_of window)"
! grep -qF "\"name\":\"$HOME/x\"" "$root/window.out" || fail "the window still lists ~/x"

# A choice this window cannot save is undone at once, never written later,
# so another window's later choice stays in the file. The file holds
# "trash": window A picks "Delete permanently" while another process holds
# the lock; B then picks "Delete permanently" and goes back to "Move to
# Trash". Or the file is damaged when A starts, with the lock held: A picks
# Dark; B starts later and picks Light. Right after its failed choice, A's
# picker shows what the file held and its status line names the setting;
# A's next change leaves B's choice, and says nothing was saved for it.
# What the picker LABEL shows in the window NAME's first dump (with "last":
# its last).
picked() {
  grep -F "\"class\":\"QComboBox\",\"objectName\":\"$2\"" "$root/$1.out" |
    if [ "${3:-}" = last ]; then tail -1; else head -1; fi | sed 's/.*"text":"\([^"]*\)".*/\1/'
}
held_lock="could not be written (another window held its lock file ~/.config/Velmoret.json.lock longer than a change waits). Try again."
for road in lock-held damaged; do
  fixture "lock-held-value-$road"
  sound_settings
  if [ "$road" = lock-held ]; then
    setting="When cleaning" key=cleanRemoval shown="Move to Trash" theirs=trash
    mine=("Delete permanently") others=("Delete permanently" "Move to Trash")
  else
    sed -i 's/}$/,}/' "$settings"
    setting=Appearance key=appearance shown=Light theirs=Light mine=(Dark) others=(Light)
  fi
  hold_lock
  start chooser page Settings choose "$setting" "${mine[0]}" wait-idle dump \
    shot "$root/chooser.ready" wait-file "$root/chooser.go" choose "Stay Awake keeps" "Background tasks" wait-idle dump
  chooser=$last
  ready chooser "$chooser"
  drop_lock
  steps=(page Settings)
  for other in "${others[@]}"; do steps+=(choose "$setting" "$other" wait-idle); done
  run other "${steps[@]}"
  finish chooser "$chooser"
  [ "$(stored "$key")" = "$theirs" ] || fail "$road: the later choice was lost: $(stored "$key")"
  [ "$(stored keepScreenOnMode)" = "Background tasks" ] || fail "$road: the next change was not stored"
  [ "$(picked chooser "$setting")" = "$shown" ] || fail "$road: the picker showed $(picked chooser "$setting")"
  status_of chooser first | grep -qF "“$setting” was not changed: the settings file ~/.config/Velmoret.json $held_lock" ||
    fail "$road: the status line said: $(status_of chooser first)"
  ! grep -F statusText "$root/chooser.out" | grep -qF "are saved in" || fail "$road: a save was told: $(status_of chooser)"
done

# A lock that is not a regular file is never opened: an entry added is kept
# and told, a choice is undone and told, the window goes on, and the quit
# says the entry was not saved.
for kind in fifo device; do
  fixture "lock-$kind"
  sound_settings
  mkdir -p "$HOME/one"
  if [ "$kind" = fifo ]; then mkfifo "$settings.lock"; else ln -s /dev/zero "$settings.lock"; fi
  before=$(cat "$settings")
  run window page Settings click "Add exclusion" type "$HOME/one" key Return wait-idle dump \
    choose Appearance Dark wait-idle dump page Clean dump
  not_regular="its lock file ~/.config/Velmoret.json.lock is not a regular file"
  status_of window first | grep -qF "could not be written: $not_regular. The entry added to “Never clean” could not be saved yet; Velmoret applies it in this window" ||
    fail "the status line said: $(status_of window first)"
  grep -qF "\"text\":\"“Appearance” was not changed: the settings file ~/.config/Velmoret.json could not be written ($not_regular). Try again.\"" "$root/window.out" ||
    fail "the choice was not told: $(grep -F statusText "$root/window.out")"
  [ "$(picked window Appearance last)" = Light ] || fail "the picker shows: $(picked window Appearance last)"
  grep -qF '"quitNotice":"Some settings changes made in this window could not be saved' "$root/window.out" ||
    fail "the quit did not tell: $(tail -1 "$root/window.out")"
  [ "$(cat "$settings")" = "$before" ] || fail "the file changed"
  if [ "$kind" = fifo ]; then [ -p "$settings.lock" ] || fail "the lock changed"; fi
done

# Twelve windows at once, half reaching the settings file through a link
# into a folder of dotfiles, half told that folder is their settings
# folder, each add their own entry: one file, one lock, nothing lost.
fixture twelve
sound_settings
mkdir -p "$HOME/dotfiles"
mv "$settings" "$HOME/dotfiles/Velmoret.json"
ln -s ../dotfiles/Velmoret.json "$settings"
windows=()
for n in $(seq 12); do
  mkdir "$HOME/e$n"
  config=()
  if [ $((n % 2)) = 0 ]; then config=(env XDG_CONFIG_HOME="$HOME/dotfiles"); fi
  rm -f "$root/w$n.ready" "$root/w$n.go"
  "${config[@]}" "$drive" --sysroot "$root/sys" page Settings shot "$root/w$n.ready" wait-file "$root/w$n.go" \
    click "Add exclusion" type "$HOME/e$n" key Return wait-idle >"$root/w$n.out" 2>"$root/w$n.err" &
  windows+=("$!")
  waiting+=("$!")
done
for n in $(seq 12); do ready "w$n" "${windows[$((n - 1))]}"; done
for n in $(seq 12); do touch "$root/w$n.go"; done
for n in $(seq 12); do
  wait "${windows[$((n - 1))]}" || fail "window $n: exit $?; stderr: $(cat "$root/w$n.err")"
done
expected=$( (echo "$HOME/keep"; for n in $(seq 12); do echo "$HOME/e$n"; done) | LC_ALL=C sort)
[ "$(excluded)" = "$expected" ] || fail "the stored list is $(excluded)"
[ -L "$settings" ] || fail "the link was replaced"
[ ! -e "$settings.lock" ] && [ ! -e "$HOME/dotfiles/Velmoret.json.lock" ] || fail "a lock was left"

# measured NAME STEP...: a window run to its end, as run does; its peak
# memory in kilobytes in $peak.
measured() {
  local name=$1
  shift
  local result
  result=$(python3 -c 'import resource, subprocess, sys
code = subprocess.call(sys.argv[2:], stdout=open(sys.argv[1] + ".out", "w"), stderr=open(sys.argv[1] + ".err", "w"))
print(code, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$root/$name" "$drive" --sysroot "$root/sys" "$@")
  peak=${result#* }
  [ "${result%% *}" = 0 ] || fail "$name: exit ${result%% *}; stderr: $(cat "$root/$name.err")"
}

# Locks that are no window's, left two hours ago: 1 GB of zero bytes, and a
# link to a 1 GB file of the user's. Neither is read whole: each is
# removed (the link as a link, what it leads to untouched) and the entry
# saved, at no more memory than a run without a lock takes.
fixture lock-plain
sound_settings
mkdir -p "$HOME/one"
measured lock-plain page Settings click "Add exclusion" type "$HOME/one" key Return wait-idle dump
plain=$peak
for kind in zeros link; do
  fixture "lock-$kind"
  sound_settings
  mkdir -p "$HOME/one"
  if [ "$kind" = zeros ]; then
    truncate -s 1G "$settings.lock"
  else
    truncate -s 1G "$HOME/film.raw"
    touch -d '2 hours ago' "$HOME/film.raw"
    ln -s "$HOME/film.raw" "$settings.lock"
    film=$(stat -c '%i %s %Y' "$HOME/film.raw")
  fi
  touch -h -d '2 hours ago' "$settings.lock"
  measured "lock-$kind" page Settings click "Add exclusion" type "$HOME/one" key Return wait-idle dump
  [ "$(excluded)" = "$(printf '%s\n' "$HOME/keep" "$HOME/one")" ] || fail "the stored list is $(excluded)"
  [ ! -e "$settings.lock" ] && [ ! -L "$settings.lock" ] || fail "the lock was left"
  [ "$peak" -lt $((plain + 262144)) ] || fail "the run took $peak KB at its peak, against $plain KB without a lock"
  if [ "$kind" = link ]; then
    [ "$(stat -c '%i %s %Y' "$HOME/film.raw")" = "$film" ] || fail "the file the link led to changed"
  fi
  status_of "lock-$kind" | grep -qF "could not be" && fail "the status line said: $(status_of "lock-$kind")"
done

# A lock left by a run as root that died, mode 644, in the user's folder:
# broken, and the change saved. A killed writer's new file goes with it.
fixture lock-of-root
sound_settings
mkdir -p "$HOME/one"
printf '%s\nVelmoret\n%s\n' 999999999 "$(hostname)" >"$settings.lock"
chmod 644 "$settings.lock"
leftover=$HOME/.config/.Velmoret.json.velmoret-new-0a1b2c3d4e5f
head -c 100000 /dev/zero >"$leftover"
lock_user=()
lock_drive=$drive
if [ "$(id -u)" = 0 ]; then
  chmod 755 "$root"
  chown -R 65534:65534 "$HOME" "$root/sys"
  chown 0:0 "$settings.lock" "$leftover"
  mkdir -p -m 755 "$root/lock-bin"
  cp "$drive" "$root/lock-bin/"
  cp -R "$(dirname "$drive")/Velmoret_Velmoret.bundle" "$root/lock-bin/"
  chmod -R a+rX "$root/lock-bin"
  lock_drive="$root/lock-bin/$(basename "$drive")"
  lock_user=(setpriv --reuid=65534 --regid=65534 --clear-groups env -u XDG_RUNTIME_DIR)
fi
"${lock_user[@]}" "$lock_drive" --sysroot "$root/sys" page Settings click "Add exclusion" type "$HOME/one" key Return \
  wait-idle dump >"$root/lock-of-root.out" 2>"$root/lock-of-root.err" || fail "exit $?: $(cat "$root/lock-of-root.err")"
[ "$(excluded)" = "$(printf '%s\n' "$HOME/keep" "$HOME/one")" ] || fail "the stored list is $(excluded)"
[ ! -e "$settings.lock" ] || fail "the lock was left"
[ ! -e "$leftover" ] || fail "the left-over new file stayed"
status_of lock-of-root | grep -qF "could not be" && fail "the status line said: $(status_of lock-of-root)"

# Root's lock of mode 600 in the user's folder, left by a run under sudo
# that died: the user's window can neither read it nor tell whether its
# holder lives. Just left, it is refused at once with the true reason;
# older than any write could last, it is removed and the change saved.
if [ "$(id -u)" = 0 ]; then
  for age in new old; do
    fixture "lock-600-$age"
    sound_settings
    mkdir -p "$HOME/one"
    printf '%s\nVelmoret\n%s\n' 999999999 "$(hostname)" >"$settings.lock"
    chmod 600 "$settings.lock"
    [ "$age" = old ] && touch -d '2 hours ago' "$settings.lock"
    chown -R 65534:65534 "$HOME"
    chown 0:0 "$settings.lock"
    "${lock_user[@]}" "$lock_drive" --sysroot "$root/sys" page Settings click "Add exclusion" type "$HOME/one" \
      key Return wait-idle dump >"$root/lock-600.out" 2>"$root/lock-600.err" || fail "exit $?: $(cat "$root/lock-600.err")"
    status_of lock-600 | grep -qF "another window held" && fail "the status line said: $(status_of lock-600)"
    if [ "$age" = new ]; then
      status_of lock-600 | grep -qF "could not be written: its lock file ~/.config/Velmoret.json.lock belongs to another account and cannot be read; remove it to save settings again." ||
        fail "the status line said: $(status_of lock-600)"
      [ "$(excluded)" = "$HOME/keep" ] || fail "the stored list is $(excluded)"
      [ "$(stat -c '%u %a' "$settings.lock")" = "0 600" ] || fail "the lock changed"
    else
      [ "$(excluded)" = "$(printf '%s\n' "$HOME/keep" "$HOME/one")" ] || fail "the stored list is $(excluded)"
      [ ! -e "$settings.lock" ] || fail "the lock was left"
    fi
  done
fi

[ "$failures" = 0 ]
