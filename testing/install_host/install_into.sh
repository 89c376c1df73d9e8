#!/usr/bin/env bash
# Installs a build into a fresh prefix for the tests that need the library as a host gets it
# (the worked host, the README's host section against the installed headers).
# usage: install_into.sh <build dir> <prefix>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$2"
mkdir -p "$2"
# shellcheck source=install_prefix.sh
. "$here/install_prefix.sh"
install_library "$1" "$2" "$2/install.log"
