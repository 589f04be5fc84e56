#!/usr/bin/env bash
# Builds the examples as a user's project would: installs the library (headers, archives, CMake
# package) from BUILD_DIR into a scratch prefix, configures this folder against it with find_package(nuvdod),
# builds every example and runs FirstSteps on the demo. Its output must be that of EXPECTED_PROGRAM (the
# example as built with the project) and not empty.
# Usage: build-against-install.sh BUILD_DIR SCRATCH DEMO EXPECTED_PROGRAM   (DEMO: the demo's folder)
set -euo pipefail

Build="$(realpath "$1")"
Scratch="$(realpath -m "$2")"
Demo="$3"
Expected="$4"
Here="$(cd "$(dirname "$0")" && pwd)"

Fail() {
  echo "FAILED: $*" >&2
  exit 1
}

rm -rf "$Scratch"
cmake --install "$Build" --prefix "$Scratch/prefix" --component Development >/dev/null
# The package must stand on its own: nothing in it may point back into the source or build tree.
if grep -rlF -e "$(cd "$Here/../.." && pwd)" -e "$(cd "$Build" && pwd)" "$Scratch/prefix/lib"*/cmake; then
  Fail "the installed package refers to the source or build tree"
fi

Launcher=()
if command -v ccache >/dev/null; then
  Launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$Here" -B "$Scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_PREFIX_PATH="$Scratch/prefix" "${Launcher[@]}" >/dev/null || Fail "configuring against the package"
cmake --build "$Scratch/build" || Fail "building the examples against the package"
"$Scratch/build/FirstSteps" "$Demo" >"$Scratch/out" || Fail "FirstSteps built against the package"
"$Expected" "$Demo" >"$Scratch/expected" || Fail "FirstSteps built with the project"
[[ -s "$Scratch/out" ]] || Fail "FirstSteps printed no rows"
cmp "$Scratch/out" "$Scratch/expected" || Fail "the two builds of FirstSteps print different rows"
echo "the examples built against the installed package; FirstSteps runs: OK"
