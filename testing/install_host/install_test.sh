#!/usr/bin/env bash
# `cmake --install` of a build into a temporary prefix, and the small host of this folder built
# against what it installed both ways a host author would: find_package(tollmere) and pkg-config.
# usage: install_test.sh <build dir> [flags the library was built with that a host needs too]
set -euo pipefail
build=$1
flags=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/tollmere-install.XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "install test: $*" >&2; exit 1; }

# shellcheck source=install_prefix.sh
. "$here/install_prefix.sh"
install_library "$build" "$prefix" "$work/install.log"
for f in bin/Zentor bin/tollmere include/tollmere/frame/n_global.h include/tollmere/bill/pre_bill.h; do
  [ -e "$prefix/$f" ] || fail "$f was not installed"
done
# Headers that moved keep their old paths for hosts written against 1.0.0: each one there brings
# what it brought before.
for moved in "display/customer_display.h CustomerDisplay" "receipt/column_padding.h pad_to_width" \
             "receipt/port_cycle.h PortCycle" "receipt/port_number.h com_port_number"; do
  set -- $moved
  [ -e "$prefix/include/tollmere/$1" ] || fail "tollmere/$1, a header's path before it moved, was not installed"
  printf '#include <tollmere/%s>\n' "$1" > "$work/moved.cpp"
  g++ -std=c++20 -E -I"$prefix/include" "$work/moved.cpp" > "$work/moved.i" && grep -q "$2" "$work/moved.i" ||
    fail "tollmere/$1 does not bring $2"
done
lib=$libdir/libtollmere.so
soname=$(objdump -p "$lib" | awk '$1 == "SONAME" { print $2 }')
[[ "$soname" =~ ^libtollmere\.so\.[0-9]+$ ]] || fail "soname '$soname' carries no version"
[ -e "$libdir/$soname" ] || fail "$soname, the file the soname names, was not installed"
[ -z "$(find "$prefix/include" -path '*/tests/*')" ] || fail "test files were installed among the headers"

# Every installed header together, so one that includes a file left out of the install fails.
(cd "$prefix/include" && find tollmere -name '*.h' | sort | sed 's/.*/#include <&>/') > "$work/all_headers.cpp"
g++ -std=c++20 -fsyntax-only -I"$prefix/include" "$work/all_headers.cpp" || fail "the installed headers do not compile"

echo "== through the CMake package"
cmake -S "$here" -B "$work/cmake-host" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" > "$work/cmake-host.log" ||
  { cat "$work/cmake-host.log"; fail "find_package(tollmere) failed"; }
cmake --build "$work/cmake-host" > "$work/cmake-build.log" || { cat "$work/cmake-build.log"; fail "the host did not build"; }
"$work/cmake-host/host" || fail "the host built through the CMake package saw wrong texts"

echo "== through pkg-config"
export PKG_CONFIG_PATH="$libdir/pkgconfig"
# shellcheck disable=SC2086,SC2046
g++ $flags "$here/host.cpp" $(pkg-config --cflags tollmere) $(pkg-config --libs tollmere) -o "$work/pc-host" ||
  fail "the host did not build through pkg-config"
LD_LIBRARY_PATH="$libdir" "$work/pc-host" || fail "the host built through pkg-config saw wrong texts"
echo "installed and found both ways"
