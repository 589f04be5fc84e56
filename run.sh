#!/usr/bin/env bash
# Builds one of the desktop programs and starts it on the embedded demo.
#   ./run.sh [objwright|codebench]    (default: objwright)
# Steps: scripts/setup (packages), configure and build the program in ./build (or $NUV_BUILD_DIR),
# scripts/prepare-demo (AppConfig.ini, sample definitions, demo database beside bin/), then start
# build/bin/<Program>. Without a display it tells how to run under Xvfb instead.
set -euo pipefail
cd "$(dirname "$0")"

case "${1:-objwright}" in
  objwright | Objwright) Program=Objwright ;;
  codebench | Codebench) Program=Codebench ;;
  *)
    echo "Aufruf: ./run.sh [objwright|codebench]" >&2
    exit 2
    ;;
esac

BuildDir="${NUV_BUILD_DIR:-build}"

scripts/setup
cmake -S . -B "$BuildDir" -G Ninja >/dev/null
cmake --build "$BuildDir" --target "$Program" demo-builder
scripts/prepare-demo "$BuildDir"

Executable="$BuildDir/bin/$Program"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "Kein Bildschirm gefunden (\$DISPLAY und \$WAYLAND_DISPLAY sind leer)." >&2
  echo "Unter einem virtuellen X-Server starten:" >&2
  echo "  xvfb-run -a -s '-screen 0 1280x1024x24' $Executable" >&2
  exit 1
fi
exec "$Executable"
