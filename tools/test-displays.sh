#!/usr/bin/env bash
# Runs a command beside a pool of virtual X displays for the window tests, and stops them after it:
#   tools/test-displays.sh <count> <resource file> <command> [arguments...]
# Starts <count> Xvfb servers (the screen xvfb-run gives the tests: 1280x1024, 24 bits, and no reset
# when the last client leaves, which would refuse a test that connects meanwhile), writes the
# ctest resource file that lists them as resource "displays", and runs the command, typically
#   ctest ... --resource-spec-file <resource file>
# in a build configured with CALIDARIX_TEST_DISPLAYS=ON. Xvfb chooses free display numbers itself.
set -euo pipefail
count=$1
resource_file=$2
shift 2

servers=()
numbers=()
stop_servers() { [ ${#servers[@]} -eq 0 ] || kill "${servers[@]}" 2>/dev/null || true; }
work=$(mktemp -d)
trap 'stop_servers; rm -rf "$work"' EXIT

for ((i = 0; i < count; i++)); do
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$work/$i" >"$work/$i.log" 2>&1 &
  servers+=($!)
done
for ((i = 0; i < count; i++)); do
  for _ in $(seq 300); do
    [ -s "$work/$i" ] && break
    sleep 0.1
  done
  number=$(tr -dc 0-9 <"$work/$i")
  if [ -z "$number" ]; then
    echo "test-displays: Xvfb did not start:" >&2
    cat "$work/$i.log" >&2
    exit 1
  fi
  numbers+=("{\"id\": \"$number\"}")
done
pool=$(IFS=,; echo "${numbers[*]}")
echo "{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{\"displays\": [$pool]}]}" >"$resource_file"
echo "test-displays: window tests on displays $(tr -dc '0-9,' <<<"$pool" | sed 's/,/, :/g; s/^/:/')"
"$@"
