#!/usr/bin/env bash
# Runs one fuzz target from its seed corpus for SECONDS and reports its executions; new inputs it finds go
# to a scratch folder (or to WORK, kept), crashes to WORK/crash-* with the input that made them.
#   bash fuzz/run.sh FUZZER CORPUS SECONDS [WORK]
set -u
fuzzer=$1
corpus=$2
seconds=$3
work=${4:-}
keep=1
if [ -z "$work" ]; then
  work=$(mktemp -d)
  keep=0
fi
mkdir -p "$work/corpus"
log="$work/fuzz.log"
# The high-score reader reports every score that is not a number, as the game does: those lines are left
# out of the log.
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
  -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus" "$corpus" 2>&1 |
  grep -av '^zelmor: run-time error 106: ' >"$log"
rc=${PIPESTATUS[0]}
execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
echo "$(basename "$fuzzer"): ${execs:-?} executions in $seconds s, exit status $rc"
if [ $rc -ne 0 ]; then
  tail -60 "$log"
  ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* 2>/dev/null
fi
[ $keep -eq 1 ] || { [ $rc -eq 0 ] && rm -rf "$work"; }
exit $rc
