# Reads ctest's Testing/Temporary/LastTest.log and prints each test that skipped all or part of itself,
# with the reason it gave: GoogleTest's "Skipped" and the next line, a script's "skipped ...: reason".
/^[0-9]+\/[0-9]+ Testing: / { test = $3; next }
/^Command: / { next }
reason_next { reasons[test] = $0; reason_next = 0; next }
/: Skipped$/ { reason_next = 1; next }
/^skipped[ :]/ && !(test in reasons) { reasons[test] = $0 }
END { for (t in reasons) printf "  %s: %s\n", t, reasons[t] }
