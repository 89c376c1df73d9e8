# Sourced by the install tests: `cmake --install` of a build into a prefix, the way a host's
# machine gets the library. Sets libdir to the folder that holds libtollmere.so.
# install_library <build dir> <prefix> <log file>
install_library() {
  cmake --install "$1" --prefix "$2" > "$3" || { cat "$3"; echo "install test: install failed" >&2; exit 1; }
  local lib
  lib=$(find "$2" -name libtollmere.so)
  [ -n "$lib" ] || { echo "install test: libtollmere.so was not installed" >&2; exit 1; }
  libdir=$(dirname "$lib")
}
