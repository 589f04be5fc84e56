#!/usr/bin/env bash
# Installs the library from BUILD_DIR into a scratch prefix and checks what a user's project can include:
# every installed header compiles (none of them needs a header that is not installed), and each private
# header is neither installed nor reachable: a program that includes it fails to compile for want of it.
# Usage: check-headers.sh BUILD_DIR SCRATCH PRIVATE_HEADER...   (private headers as "dal/firebird/nuvFbClient.h")
set -euo pipefail

Build="$(realpath "$1")"
Scratch="$(realpath -m "$2")"
shift 2
Private=("$@")
Here="$(cd "$(dirname "$0")" && pwd)"

Fail() {
  echo "FAILED: $*" >&2
  exit 1
}

rm -rf "$Scratch"
cmake --install "$Build" --prefix "$Scratch/prefix" --component Development >/dev/null
Include="$Scratch/prefix/include/nuvdod"
[[ ${#Private[@]} -gt 0 ]] || Fail "no private headers named"
for Header in "${Private[@]}"; do
  [[ ! -e "$Include/$Header" ]] || Fail "the private header $Header is installed"
done
Public=$(cd "$Include" && find . -name '*.h' | sed 's|^\./||' | sort | paste -sd';')
[[ -n "$Public" ]] || Fail "no public headers installed"

Launcher=()
if command -v ccache >/dev/null; then
  Launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
PrivateList=$(IFS=';'; echo "${Private[*]}")
cmake -S "$Here" -B "$Scratch/build" -G Ninja -DCMAKE_PREFIX_PATH="$Scratch/prefix" "${Launcher[@]}" \
  "-DNUV_PUBLIC_PROBE=$Public" "-DNUV_PRIVATE_PROBE=$PrivateList" >/dev/null || Fail "configuring against the package"
cmake --build "$Scratch/build" --target probe_public || Fail "the installed headers do not compile on their own"

for Index in "${!Private[@]}"; do
  Header="${Private[$Index]}"
  if cmake --build "$Scratch/build" --target "probe_private_$Index" >"$Scratch/private.log" 2>&1; then
    Fail "a program that includes the private header $Header compiles against the package"
  fi
  # It must fail because the header is missing, not for some other reason.
  grep -qF "$Header: No such file or directory" "$Scratch/private.log" ||
    { cat "$Scratch/private.log" >&2; Fail "including $Header failed for another reason"; }
done
echo "installed headers compile; ${#Private[@]} private headers out of reach: OK"
