#!/usr/bin/env bash
# Journey 2: measure the AI tools' storage, find old conversations, move two
# to the Trash, then look again with a shorter minimum age.
set -euo pipefail
DRIVE="$1"
. "$(dirname "$0")/journey_common.sh"

aged() {
  mkdir -p "$(dirname "$1")"
  echo '{}' >"$1"
  touch -d "@$(($(date +%s) - $2 * 86400))" "$1"
}
uuid=0b6f3c1e-5a2d-4e8f-9c7b-1d2e3f4a5b6c
sessions="$HOME/.codex/sessions/2025/01"
aged "$sessions/rollout-a.jsonl" 100
aged "$sessions/rollout-b.jsonl" 40
aged "$HOME/.claude/projects/p/$uuid.jsonl" 200
aged "$HOME/.claude/projects/p/subagents/$uuid.jsonl" 200

"$DRIVE" page "AI Tools" click "Measure AI data" wait-idle dump \
  click "Scan chats" wait-idle dump \
  click "Select rollout-a.jsonl" click "Select $uuid.jsonl" click "Move to Trash" answer "Move to Trash" wait-idle dump \
  choose "Minimum age" "30 days" click "Scan chats" wait-idle dump >"$T/out" || fail "the drive failed"

storage=$(dump "$T/out" 1)
expect "$storage" '"text":"Claude Code projects"'
expect "$storage" '"text":"Codex sessions"'

found=$(dump "$T/out" 2)
expect "$found" '"text":"2 conversations"'

moved=$(dump "$T/out" 3)
expect "$moved" '"text":"2 items moved to Trash."'
expect "$moved" '"text":"0 conversations"'

again=$(dump "$T/out" 4)
expect "$again" '"text":"1 conversations"'
expect "$again" '"name":"Select rollout-b.jsonl"'

trash="$HOME/.local/share/Trash/files"
[ -f "$trash/rollout-a.jsonl" ] && [ -f "$trash/$uuid.jsonl" ] || fail "the two files are not in the home trash"
[ -f "$sessions/rollout-b.jsonl" ] && [ -f "$HOME/.claude/projects/p/subagents/$uuid.jsonl" ] || fail "a file that was not chosen moved"

log="$HOME/Library/Logs/Velmoret/operations.log"
[ "$(grep -c 'analyze session started' "$log")" = 1 ] || fail "not one analyze session"
[ "$(grep -c 'TRASHED' "$log")" = 2 ] || fail "not two TRASHED lines"
# Report order: equal sizes, so by name, the Claude Code file first.
grep 'TRASHED' "$log" | sed -n 1p | grep -qF "$uuid.jsonl" || fail "the first line is not the Claude Code file's"
grep 'TRASHED' "$log" | sed -n 2p | grep -qF "rollout-a.jsonl" || fail "the second line is not rollout-a's"
echo "ai tools journey: ok"
