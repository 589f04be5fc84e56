#!/usr/bin/env bash
# Lays the demo out into a scratch folder with scripts/prepare-demo, then runs "dodtool run" on it and
# compares the CSV with the expected bytes (the demo rows are generated deterministically).
# Usage: dodtool-run-demo.sh BUILD_DIR SOURCE_DIR
set -euo pipefail

Build="$1"
Source="$2"
Expected="$Source/demo/test/expected"
Scratch="$(mktemp -d)"
trap 'rm -rf "$Scratch"' EXIT

Fail() {
  echo "FAILED: $*" >&2
  exit 1
}

"$Source/scripts/prepare-demo" "$Build" "$Scratch" >/dev/null
[[ -f "$Scratch/Data/Demo.fdb" && -f "$Scratch/Config/AppConfig.ini" ]] || Fail "demo not laid out"
Stamp="$(stat -c %Y "$Scratch/Data/Demo.fdb")"
"$Source/scripts/prepare-demo" "$Build" "$Scratch" >/dev/null
[[ "$(stat -c %Y "$Scratch/Data/Demo.fdb")" == "$Stamp" ]] || Fail "an existing demo database was rebuilt"

"$Build/bin/dodtool" check "$Scratch"/Config/DOD/*.dod >/dev/null || Fail "a sample definition does not load"

Run() {
  "$Build/bin/dodtool" run --config "$Scratch/Config/AppConfig.ini" "$@"
}
Compare() {
  local Name="$1"
  shift
  Run "$@" >"$Scratch/$Name" || Fail "dodtool run $* exited with $?"
  cmp "$Scratch/$Name" "$Expected/$Name" || Fail "$Name differs from the expected output"
}

# Every data type, a memo with a line break, quotes and commas, Null fields, joins and an expression.
Compare artikel-detail.csv "$Scratch/Config/DOD/Artikel.dod" --view Detail --filter "A.Nr in (3, 40)"
Compare lieferant.csv "$Scratch/Config/DOD/Lieferant.dod" --filter "L.Nr in (3, 6)"
# The large table holds 100,000 positions.
Compare auftragpos-last.csv "$Scratch/Config/DOD/AuftragPos.dod" --filter "P.Nr > 99998"
Compare auftrag-limit.csv "$Scratch/Config/DOD/Auftrag.dod" --limit 2
# Aggregate views without key field (Objwright's view test shows the same rows).
Compare artikel-summen.csv "$Scratch/Config/DOD/Artikel.dod" --view Summen
Compare artikel-warengruppen.csv "$Scratch/Config/DOD/Artikel.dod" --view Warengruppen

# Errors: exit code 1 and the message on stderr, nothing on stdout.
if Run "$Scratch/Config/DOD/Artikel.dod" --view Gibtsnicht >"$Scratch/out" 2>"$Scratch/err"; then
  Fail "an unknown view was accepted"
else
  [[ $? -eq 1 ]] || Fail "unknown view: wrong exit code"
fi
grep -q 'die View mit Namen "Gibtsnicht" existiert im Datenobjekt "Artikel" nicht' "$Scratch/err" ||
  Fail "unknown view: message missing"
[[ ! -s "$Scratch/out" ]] || Fail "unknown view: rows were printed"

# Output that cannot be written (a full disk) is an error, never a success with lost rows.
if Run "$Scratch/Config/DOD/AuftragPos.dod" >/dev/full 2>"$Scratch/err"; then
  Fail "an export to a full disk reported success"
else
  [[ $? -eq 1 ]] || Fail "full disk: wrong exit code"
fi
grep -qF "Die Ausgabe kann nicht geschrieben werden: No space left on device" "$Scratch/err" ||
  Fail "full disk: message missing"

# A reader that stops early (a closed pipe) is an error with a message as well, not a death by SIGPIPE.
set +o pipefail
Run "$Scratch/Config/DOD/AuftragPos.dod" 2>"$Scratch/err" | head -c 100 >/dev/null
Status="${PIPESTATUS[0]}"
set -o pipefail
[[ $Status -eq 1 ]] || Fail "closed pipe: exit code $Status"
grep -qF "Die Ausgabe kann nicht geschrieben werden: Broken pipe" "$Scratch/err" || Fail "closed pipe: message missing"

# The export reads in a read-only transaction: the filter sees the server's own view of it.
ReadOnly="exists(select 1 from mon\$transactions where mon\$transaction_id = current_transaction and mon\$read_only = 1)"
Run "$Scratch/Config/DOD/Lieferant.dod" --filter "L.Nr = 3" --filter "$ReadOnly" | grep -q '^3,' ||
  Fail "the export does not read in a read-only transaction"

# A configuration without the main connection's section fails at start-up with the manager's message.
printf '[App-Standard]\nConnectionMain=Fehlt\n' >"$Scratch/Config/Leer.ini"
if "$Build/bin/dodtool" run --config "$Scratch/Config/Leer.ini" "$Scratch/Config/DOD/Artikel.dod" 2>"$Scratch/err"; then
  Fail "a configuration without main connection was accepted"
fi
grep -qF "ConnectionManager.RetriveConnection('Fehlt'): die angegebene Connection ist nicht konfiguriert" "$Scratch/err" ||
  Fail "missing connection: message missing"

echo "dodtool run on the demo: OK"
