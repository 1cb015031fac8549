#!/usr/bin/env bash
# The store through pgbouncer in transaction pooling, which hands the server's connections
# from client to client at every transaction: import, copy, list, export, push and pull
# through the real kivo-cli, two data directories and one server, and the server's rows
# read directly afterwards.
#   tst_pooler.sh SERVER_DIR SOURCE_DIR KIVO_CLI
set -uo pipefail
dir=${1:?usage: tst_pooler.sh SERVER_DIR SOURCE_DIR KIVO_CLI}
src=${2:?}
cli=${3:?}
# shellcheck disable=SC1091
. "$dir/server.env"
tmp=$(mktemp -d)
chmod 755 "$tmp" # the pooler runs as nobody when the test runs as root
db="pooler_$$"
failed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
psql_db() { "$KIVO_PG_BIN/psql" -X -q -A -t -v ON_ERROR_STOP=1 -h "$PGHOST" -p "$PGPORT" -U "$PGUSER" -d "$db" "$@"; }
cleanup() {
    "$src/tests/support/pg_pooler.sh" stop "$tmp/pooler"
    "$KIVO_PG_BIN/dropdb" -h "$PGHOST" -p "$PGPORT" -U "$PGUSER" --force --if-exists "$db"
    rm -rf "$tmp"
}
trap cleanup EXIT
"$KIVO_PG_BIN/createdb" -h "$PGHOST" -p "$PGPORT" -U "$PGUSER" "$db" || exit 1
uri=$("$src/tests/support/pg_pooler.sh" start "$tmp/pooler" "$dir" "$db")
rc=$?
[ $rc -eq 77 ] && { echo "pgbouncer is not installed: skipped"; exit 77; }
[ $rc -eq 0 ] || { echo "FAIL: pgbouncer did not start: $uri"; exit 1; }
# The pooler's server connections are few, so clients share them transaction by transaction.
export KIVO_SERVER="$uri"

run() { # what it is, then the command
    local what=$1
    shift
    out=$("$@" 2>&1) || fail "$what: $out"
}
export KIVO_DATA_DIR="$tmp/a"
run "list of a new store" "$cli" list
run "import" "$cli" import "$src/tests/fixtures/team_alpha.class" "Team Alpha"
run "copy" "$cli" copy "Team Alpha" "Team Beta"
run "rename" "$cli" rename "Team Beta" "Team Gamma"
run "export" "$cli" export "Team Gamma" "$tmp/gamma.class" --plain
out=$("$cli" list 2>&1)
[ "$out" = $'Team Alpha\nTeam Gamma' ] || fail "the list: $out"
out=$("$cli" check "$tmp/gamma.class" 2>&1) || fail "the export does not read back: $out"
out=$("$cli" diff "Team Alpha" "$tmp/gamma.class" 2>&1) || fail "the export differs: $out"

# Files of one data directory pushed, pulled into another.
run "a local import" env -u KIVO_SERVER "$cli" import "$src/tests/fixtures/team_alpha.class" "Local"
run "push" "$cli" push
export KIVO_DATA_DIR="$tmp/b"
run "pull" "$cli" pull
out=$(env -u KIVO_SERVER "$cli" list 2>&1)
[ "$out" = $'Local\nTeam Alpha\nTeam Gamma' ] || fail "the pulled list: $out"
classes=$(psql_db -c "SELECT count(*) FROM kivo_dat.classdef")
[ "$classes" = 3 ] || fail "the server holds $classes classes, not 3"

# A refused command through the pooler changes nothing and leaves the next one working.
if out=$("$cli" import "$src/tests/fixtures/team_alpha.class" "Local" 2>&1); then
    fail "a second import under a name in use landed"
fi
run "delete" "$cli" delete "Team Alpha"
out=$("$cli" list 2>&1)
[ "$out" = $'Local\nTeam Gamma' ] || fail "the list after the delete: $out"

[ "$failed" -eq 0 ] && echo "import, copy, rename, export, list, push, pull and delete work through pgbouncer"
[ "$failed" -eq 0 ]
