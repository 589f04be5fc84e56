#!/usr/bin/env bash
# Builds a database with the demo's schema (no rows: verify reads none), then runs "dodtool verify" as a CI
# job would: the demo definitions verify clean, a broken copy fails with exit code 1, and the JSON form is
# read back by a JSON parser.
# Usage: dodtool-verify-demo.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

Build="$1"
Source="$2"
Scratch="$(mktemp -d)"
trap 'rm -rf "$Scratch"' EXIT

Fail() {
  echo "FAILED: $*" >&2
  exit 1
}

mkdir -p "$Scratch/Config" "$Scratch/Data"
"$Build/bin/demo-builder" "$Scratch/Data/Demo.fdb" "$Source/demo/sql/schema.sql" >/dev/null
Template="$(<"$Source/demo/AppConfig.ini")"
printf '%s\n' "${Template//@DATA_DIR@/$Scratch/Data}" >"$Scratch/Config/AppConfig.ini"

Verify() {
  "$Build/bin/dodtool" verify --config "$Scratch/Config/AppConfig.ini" "$@"
}

Out="$(Verify "$Source/demo/dod")" || Fail "the demo definitions do not verify: $Out"
[[ "$Out" == "8 Definitionen geprüft: 0 Fehler, 0 Warnungen" ]] || Fail "unexpected output: $Out"

sed 's/"GEN_ARTIKEL_NR"/"GEN_FEHLT"/' "$Source/demo/dod/Artikel.dod" >"$Scratch/Artikel.dod"
Code=0
Verify --format json "$Source/demo/dod" "$Scratch/Artikel.dod" >"$Scratch/findings.json" || Code=$?
[[ $Code -eq 1 ]] || Fail "a missing generator gave exit code $Code"
python3 - "$Scratch/findings.json" "$Scratch/Artikel.dod" <<'PYTHON' || Fail "the JSON findings are not as expected"
import json
import sys

with open(sys.argv[1], encoding="utf-8") as File:
    Findings = json.load(File)
Expected = [{"file": sys.argv[2], "subject": "Feld ART_Nr", "severity": "error",
             "message": 'Generator/Sequenz "GEN_FEHLT" existiert in der Datenbank nicht'}]
if Findings != Expected:
    sys.exit("unexpected findings: %r" % Findings)
PYTHON

Code=0
Verify >/dev/null 2>&1 || Code=$?
[[ $Code -eq 2 ]] || Fail "verify without files gave exit code $Code"

echo "dodtool verify on the demo schema: OK"
