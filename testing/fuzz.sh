#!/bin/sh
# The libFuzzer harnesses of one fuzz project (cmake/fuzzing.cmake), for ctest:
#   fuzz.sh build <project folder> <build folder>                   configures and builds them all
#   fuzz.sh run <project folder> <build folder> <harness> <seconds>  runs one for a bounded time
# A run starts from the project's seeds/<harness>/, with the options its source names, and keeps
# what it finds in the build folder; an input that breaks the harness is saved there as
# <harness>-crash-... (or -timeout-, -oom-).
# Exit 77 (skipped) when clang++ is not installed.
set -e
command -v clang++ >/dev/null 2>&1 || { echo "clang++ not found: fuzzers skipped"; exit 77; }
mode=$1 src=$2 build=$3
case $mode in
build)
  cmake -S "$src" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  exec cmake --build "$build" -j 2
  ;;
run)
  harness=$4 seconds=${5:-30}
  corpus="$build/corpus/$harness"
  mkdir -p "$corpus"
  # A harness may ask for options of its own in a line "// fuzz-options: <options> (why)".
  options=$(sed -n 's|^// fuzz-options: \([^(]*\).*|\1|p' "$src/$harness.cpp")
  # The first folder takes what the run finds; the seeds are only read. A finding exits 1: the
  # fuzzer's own code for it, 77, would read as "skipped" to ctest.
  exec "$build/$harness" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -error_exitcode=1 \
    -timeout_exitcode=1 $options \
    -artifact_prefix="$build/$harness-" "$corpus" "$src/seeds/$harness"
  ;;
*)
  echo "usage: fuzz.sh build <project folder> <build folder> | run <project folder> <build folder> <harness> <seconds>" >&2
  exit 2
  ;;
esac
