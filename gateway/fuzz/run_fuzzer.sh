#!/bin/sh
# Configures, builds and runs the gateway's fuzzer for a bounded time. Exit 77 (skipped)
# when clang++ is not installed.
# usage: run_fuzzer.sh <source dir of gateway/fuzz> <build dir> <seconds>
set -e
src=$1 build=$2 seconds=${3:-30}
command -v clang++ >/dev/null 2>&1 || { echo "clang++ not found: fuzzer skipped"; exit 77; }
cmake -S "$src" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 2
mkdir -p "$build/corpus"
cd "$build"
# Frames of the protocol as seeds, so the run starts inside the interesting states.
printf '\377\025\000\007\001\000LINK\006\360\017' > corpus/link
printf '\377\025\000\013\001\000DC  0002\164\360\017' > corpus/logout
exec ./zentor_fuzz -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 corpus
