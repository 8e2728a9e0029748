#!/usr/bin/env bash
# velmoret-drive against the window's shell: its refusals, its messages and
# each verb on the pages and sheets that the shell builds itself.
# usage: drive_smoke_test.sh PATH-OF-velmoret-drive
set -u
drive=$1
. "$(dirname "$0")/../../support/journey.sh"
export XDG_RUNTIME_DIR=$root/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
# A fresh fixture home for each case.
fresh() {
  case=$1
  export HOME=$root/$1
  mkdir -p "$HOME/.config"
}
run() {
  "$drive" "$@" >"$root/out" 2>"$root/err"
  code=$?
}
code_is() { [ "$code" = "$1" ] || fail "exit $code, wanted $1; stderr: $(cat "$root/err")"; }
line() { grep -qxF -- "$1" "$root/out" || fail "no line $1"; }
no_line() { ! grep -qxF -- "$1" "$root/out" || fail "unwanted line $1"; }
holds() { grep -qF -- "$1" "$root/out" || fail "no output holding $1"; }
error_is() { [ "$(cat "$root/err")" = "$1" ] || fail "stderr '$(cat "$root/err")', wanted '$1'"; }
settings_hold() { grep -qE -- "$1" "$HOME/.config/Velmoret.json" || fail "settings lack $1"; }

fresh refusal
HOME=/ run dump
code_is 2
grep -qF "HOME (/) lies outside the temporary folder" "$root/err" || fail "no refusal of HOME=/"
[ ! -s "$root/out" ] || fail "a refused run printed"
XDG_CACHE_HOME=/var/cache run dump
code_is 2
grep -qF "XDG_CACHE_HOME (/var/cache) lies outside" "$root/err" || fail "no refusal of XDG_CACHE_HOME"

fresh messages
run dump frobnicate dump
code_is 2
line '{"dump":1}'
no_line '{"dump":2}'
error_is 'velmoret-drive: step 2 (frobnicate): unknown verb'
run click
error_is 'velmoret-drive: step 1 (click): missing TEXT'
run page Nowhere
error_is 'velmoret-drive: step 1 (page Nowhere): no page is named "Nowhere"'
run click "Not here"
code_is 2
error_is 'velmoret-drive: step 1 (click "Not here"): no control named "Not here"'
run answer Done
error_is 'velmoret-drive: step 1 (answer Done): no alert or sheet is open'

fresh exclusion
mkdir -p "$HOME/Library/Logs"
echo log >"$HOME/Library/Logs/editor.log.1"
run page Settings click "Add exclusion" type "$HOME/Library/Logs/editor.log.1" key Return wait-idle dump
code_is 0
settings_hold '"excludedPaths"'
grep -qF "$HOME/Library/Logs/editor.log.1" "$HOME/.config/Velmoret.json" || fail "the exclusion was not stored"
holds "\"text\":\"$HOME/Library/Logs/editor.log.1\""
holds '{"window":"workspace","class":"WorkspaceWindow","objectName":"workspace","name":"'
[ -f "$HOME/Library/Logs/editor.log.1" ] || fail "the excluded file went"
run page Settings click-in "Never clean" "Add exclusion" key Escape wait-idle
code_is 0

fresh sheets
run click History dump answer Done dump
code_is 0
line '{"dump":2}'
holds '{"window":"historySheet","class":"QPushButton","objectName":"Done","name":"Done","value":"'
[ "$(grep -c '"window":"historySheet"' "$root/out")" -gt 0 ] || fail "no sheet lines"
[ "$(sed -n '/{"dump":2}/,$p' "$root/out" | grep -c '"window":"historySheet"')" = 0 ] || fail "the sheet stayed"
run menu-in "Velmoret menu" Nothing
code_is 2
grep -qF '"Nothing" is not in the menu of "Velmoret menu"' "$root/err" || fail "menu-in named no missing item"
run click "Velmoret menu"
grep -qF 'opens a menu: name one of its items, or use menu-in' "$root/err" || fail "a menu button was clicked open"
run menu-in "Velmoret menu" Tools dump
code_is 0
holds '"class":"action","menu":"Velmoret menu","text":"Doctor","enabled":true,"checked":false}'
run shot "$root/window.png"
code_is 0
[ "$(head -c 4 "$root/window.png" | tail -c 3)" = PNG ] || fail "no PNG"

fresh settings
run page Settings choose "When cleaning" "Move to Trash" wait-text "NEVER CLEAN" 5 clipboard
code_is 0
settings_hold '"cleanRemoval": ?"trash"'
line '{"clipboard":""}'
run page Settings choose "When cleaning" Shred
code_is 2
grep -qF '"Shred" is not an item of "When cleaning"' "$root/err" || fail "choose named no missing item"
run wait-text "No such words" 0.2
code_is 2
run wait-sample 1 wait-idle 5
code_is 0
run wait-file "$root/nothing here" 0.2
code_is 2
error_is "velmoret-drive: step 1 (wait-file \"$root/nothing here\" 0.2): nothing is at $root/nothing here after 0.2 s"

fresh quit
run key Ctrl+Q
code_is 0
line '{"quit":1}'
run dump key Ctrl+Q dump
code_is 2
line '{"quit":2}'
no_line '{"dump":2}'

fresh panel
run panel dump
code_is 0
holds '"window":"menuPanel"'
run panel panel
code_is 2
echo '{"showMenuBar": false}' >"$HOME/.config/Velmoret.json"
run panel
code_is 2
error_is 'velmoret-drive: step 1 (panel): the menu-bar extra is off ("showMenuBar")'

journey_end "velmoret-drive smoke checks"
