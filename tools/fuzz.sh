#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz with clang (address and
# undefined-behaviour sanitizers) into build-fuzz/ and runs each for a while.
# Installs clang 14 and its runtime when missing. A crash stops the run with
# the fuzzer's report and the input that caused it (build-fuzz/crash-*).
# Usage: tools/fuzz.sh [SECONDS_EACH]   (default 30)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}

tools/install_missing.sh clang-14 libclang-rt-14-dev

cmake -S tests/fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build build-fuzz

status=0
for fuzzer in fuzz_judge_code fuzz_line_converter fuzz_info_file fuzz_settings fuzz_wildcard \
    fuzz_history; do
    mkdir -p "build-fuzz/corpus/$fuzzer"
    log=build-fuzz/$fuzzer.log
    echo "fuzz: $fuzzer for ${seconds}s"
    if (cd build-fuzz && ./"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "corpus/$fuzzer" "../tests/fuzz/seeds/$fuzzer") >"$log" 2>&1; then
        grep -E '^stat::(number_of_executed_units|new_units_added)' "$log" || true
    else
        tail -n 60 "$log"
        echo "fuzz: $fuzzer failed; the input is build-fuzz/crash-* (log: $log)" >&2
        status=1
    fi
done
exit $status
