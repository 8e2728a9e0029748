#!/usr/bin/env bash
# Runs velmoret-probe as a user would on fixtures and checks what it prints.
# Usage: probe_checks.sh PROBE
set -euo pipefail
probe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
expect() {  # expect NAME OUTPUT PATTERN
    grep -q -- "$3" <<<"$2" || fail "$1: wanted $3 in: $2"
}

# The time-out covers a child that closed its output and keeps running.
start=$SECONDS
out=$("$probe" run --timeout 2 -- /bin/sh -c 'echo before; exec >/dev/null 2>&1; exec /bin/sleep 12')
expect run "$out" '"status":15'
expect run "$out" '"text":"before"'
(( SECONDS - start < 10 )) || fail "run: took $((SECONDS - start)) s"

# The property-list reader says why it refused a file.
printf '{ a = ; }' > "$work/broken.plist"
out=$("$probe" plist "$work/broken.plist" || true)
expect plist "$out" '"refused":"malformed"'
mkfifo "$work/pipe.plist"
out=$("$probe" plist "$work/pipe.plist" || true)
expect plist "$out" '"refused":"not a regular file"'

# Only the damaged preference file goes to the Trash.
home="$work/home"
mkdir -p "$home/Library/Preferences"
printf '<?xml version="1.0"?><plist><dict><key>a</key><true/></dict></plist>' > "$home/Library/Preferences/org.good.plist"
printf '{ a = ; }' > "$home/Library/Preferences/org.bad.plist"
out=$(HOME="$home" XDG_DATA_HOME="$home/.local/share" "$probe" optimize-perform preferences)
expect optimize-perform "$out" 'Moved 1 damaged preference files to Trash'
[[ -f "$home/Library/Preferences/org.good.plist" ]] || fail "optimize-perform: the healthy file moved"
[[ -f "$home/.local/share/Trash/files/org.bad.plist" ]] || fail "optimize-perform: the damaged file is not in the Trash"
out=$(HOME="$home" "$probe" optimize-perform --pressure 4 purgeMemory)
expect optimize-perform "$out" '"adminCommand":"/usr/sbin/purge"'

# A fixture machine: every process row, the battery and every zombie.
root="$work/root"
mkdir -p "$root/proc" "$root/sys/class/power_supply/BAT0"
printf 'cpu  100 0 50 800 0 0 0 0 0 0\n' > "$root/proc/stat"
printf 'Battery\n' > "$root/sys/class/power_supply/BAT0/type"
printf '64\n' > "$root/sys/class/power_supply/BAT0/capacity"
printf 'Discharging\n' > "$root/sys/class/power_supply/BAT0/status"
printf '1000.00 10.00\n' > "$root/proc/uptime"
# pid command state parent rss-pages: the kernel's stat line around them.
while read -r pid command state parent pages; do
    mkdir -p "$root/proc/$pid"
    printf '%s (%s) %s %s 1 1 0 -1 4194560 0 0 0 0 100 20 0 0 20 0 1 0 0 9043968 %s 18446744073709551615\n' \
        "$pid" "$command" "$state" "$parent" "$pages" > "$root/proc/$pid/stat"
done <<'STAT'
1 init S 0 5120
2 editor S 1 102400
3 gone Z 1 0
4 gone Z 2 0
5 gone Z 6 0
6 a S 1 25
7 gone Z 8 0
8 b S 1 25
STAT
out=$("$probe" sample --root "$root")
expect sample "$out" '"name":"init"'
expect sample "$out" '"name":"editor"'
expect sample "$out" '"charge":64'
expect sample "$out" '"zombieCount":4'

# Rates between two samples, and the health score of one.
out=$(printf '[{"cpuTicks":[100,0,900,0],"timestamp":10,"diskRead":0,"diskWritten":0,"interfaces":{"eth0":[0,0]}},
               {"cpuTicks":[150,0,950,0],"timestamp":13,"diskRead":3000,"diskWritten":0,"interfaces":{"eth0":[3000,300]}}]' |
      "$probe" rates)
expect rates "$out" '"cpu":50'
expect rates "$out" '"down":1000'
out=$(printf '{"memoryPercent":50,"diskFree":50,"diskTotal":100,"cpu":10,"diskIO":{"read":0,"write":0}}' | "$probe" health)
expect health "$out" '"score":'
# --sysroot reaches the system folders and the brew candidates; --brew names
# the brew to ask.
sys="$work/sysroot"
mkdir -p "$sys/opt/homebrew/bin" "$sys/Library/LaunchAgents" "$sys/Applications/Tool.app/Contents" "$work/other"
printf '#!/bin/sh\necho "wget 1.21.4"\n' > "$sys/opt/homebrew/bin/brew"
printf '#!/bin/sh\necho "curl 8.5.0"\n' > "$work/other/brew"
chmod +x "$sys/opt/homebrew/bin/brew" "$work/other/brew"
printf '<?xml version="1.0"?><plist><dict><key>Label</key><string>org.shared.agent</string><key>Program</key><string>/usr/bin/true</string></dict></plist>' \
    > "$sys/Library/LaunchAgents/org.shared.agent.plist"
printf '<?xml version="1.0"?><plist><dict><key>CFBundleIdentifier</key><string>org.example.tool</string><key>CFBundleName</key><string>Tool</string></dict></plist>' \
    > "$sys/Applications/Tool.app/Contents/Info.plist"
out=$("$probe" --sysroot "$sys" brew-formulae)
expect brew-formulae "$out" '"name":"wget"'
out=$("$probe" --sysroot "$sys" brew-formulae --brew "$work/other/brew")
expect brew-formulae "$out" '"name":"curl"'
out=$(HOME="$home" "$probe" --sysroot "$sys" startup)
expect startup "$out" '"label":"org.shared.agent"'
out=$(HOME="$home" "$probe" --sysroot "$sys" apps)
expect apps "$out" 'org.example.tool'
echo "probe checks passed"
