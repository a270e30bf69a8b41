#!/usr/bin/env bash
# Shows that the layers of lib/ run one way: no include cycle among its units (X.h and
# X.cpp count as one unit), nothing of lib/vcl included from lib/rtl, nothing of the
# program (src/) included from lib/. Prints the cycle or the includes at fault and exits
# with status 1; otherwise one line. Needs only bash, grep, sed and tsort.
#
#   tools/check_include_layers.sh [repository root]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

fail=0
if grep -n '^#include "lib/vcl/' lib/rtl/*; then
  echo "lib/rtl must not include lib/vcl (above)"
  fail=1
fi
if grep -n '^#include "src/' lib/*/*; then
  echo "lib/ must not include the program (above)"
  fail=1
fi

# One edge per include from a unit of lib/ to another; each unit also names itself, so
# that tsort knows the units that include nothing.
edges=$(
  for file in lib/*/*.h lib/*/*.cpp; do
    unit=${file%.*}
    echo "$unit $unit"
    sed -n 's/^#include "\(lib\/[^"]*\)\.h".*/\1/p' "$file" | while read -r used; do
      [ "$used" = "$unit" ] || echo "$unit $used"
    done
  done
)
if ! loops=$(tsort 2>&1 >/dev/null <<<"$edges"); then
  echo "include cycle among the units of lib/; each loop, unit by unit:"
  sed -n 's/^tsort: \(lib\/\)/  \1/p; s/^tsort: -: input contains a loop:/loop:/p' <<<"$loops"
  fail=1
fi
[ "$fail" = 0 ] && echo "lib/: $(sort -u <<<"$(cut -d' ' -f1 <<<"$edges")" | wc -l) units, no include cycle, layers one way"
exit "$fail"
