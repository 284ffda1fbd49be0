#!/usr/bin/env bash
# Lists the tests of the last CTest run in a build folder that passed only when run again (CTest's
# --repeat until-pass), with the output of the run that failed, so that a retry that hides an
# intermittent fault is seen:   retried-tests.sh <build dir>
# Reads <build dir>/Testing/Temporary/LastTest.log, where CTest records every run of every test.
set -euo pipefail
log=${1:?usage: retried-tests.sh <build dir>}/Testing/Temporary/LastTest.log
[ -f "$log" ] || exit 0
awk '
  # A run: "N/M Testing: name", its output between the separator after "Output:" and
  # "<end of output>", then "Test Passed." or "Test Failed.".
  /^[0-9]+\/[0-9]+ Testing: / { name = substr($0, index($0, "Testing: ") + 9); output = ""; next }
  /^Output:$/ { capturing = 1; getline; next }
  /^<end of output>$/ { capturing = 0; next }
  capturing { output = output "    " $0 "\n"; next }
  /^Test Failed\.$/ || /^Test Passed\.$/ {
    if (name == "") next
    passed = ($0 == "Test Passed.")
    if (!passed && !(name in first_failure)) first_failure[name] = output
    if (passed && (name in first_failure) && !(name in reported)) {
      retried[++count] = name
      reported[name] = 1
    }
    name = ""
  }
  END {
    if (count == 0) { print "No test needed a second try."; exit 0 }
    printf "%d test(s) passed only on the second try:\n", count
    for (i = 1; i <= count; ++i) {
      printf "  %s; the failed try printed:\n%s", retried[i], first_failure[retried[i]]
    }
  }
' "$log"
