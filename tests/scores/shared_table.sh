#!/usr/bin/env bash
# Games sharing one high-score file (a family's machine, a group's folder): pairs of headless games started
# together in one folder, each signing in under its own name and quitting with N, which saves its result.
# Each pair's table must hold both results.
#   bash shared_table.sh ZELMOR SOURCE_DIR
set -u
zelmor=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
keys() {
  echo "wait:2500 Space wait:700 \"$1\" Enter wait:300 \"3\" Enter \"Y\" Enter wait:1500 Up wait:900 Left
        wait:600 Down wait:1200 Right wait:800 Esc wait:500 \"N\" wait:2000 Space"
}
status=0
for pair in $(seq 1 20); do
  mkdir "$work/$pair"
  (
    cd "$work/$pair"
    "$zelmor" --headless --keys "$(keys Ann)" --until 120000 >/dev/null 2>ann.err &
    "$zelmor" --headless --keys "$(keys Bob)" --until 120000 >/dev/null 2>bob.err &
    wait
  ) &
  [ $((pair % 5)) -eq 0 ] && wait  # five pairs at a time
done
wait
for pair in $(seq 1 20); do
  table="$work/$pair/zelmrec.dta"
  grep -qa '^Ann' "$table" && grep -qa '^Bob' "$table" || {
    echo "FAIL: pair $pair's table lost a result: $(head -c 80 "$table" | tr '\r\n' '  ') $(cat "$work/$pair"/*.err)"
    status=1
  }
done
[ $status -eq 0 ] && echo "every table of 20 pairs holds both results"
exit $status
