#!/usr/bin/env bash
# Runs every fuzz target for SECONDS (default 600) on its seed corpus; a
# finding stops the run with the crashing input in fuzz/findings/.
#
#   fuzz/run.sh BUILD_DIR [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=${2:-600}
mkdir -p fuzz/findings
for target in fuzz_sellform fuzz_listingpage fuzz_calculator fuzz_dates_money fuzz_reportdefinition; do
    corpus=$(mktemp -d)
    cp fuzz/corpus/"$target"/* "$corpus"/
    echo "== $target, ${seconds} s"
    QT_QPA_PLATFORM=offscreen "$build/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix=fuzz/findings/"$target"- "$corpus" 2>&1 | tail -n 12
    rm -rf "$corpus"
done
