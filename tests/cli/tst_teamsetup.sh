#!/usr/bin/env bash
# The README's setup of a team's server, run as it stands: the ```sql blocks of its section
# "A team store on a server", the first as the server's superuser, the second as the owner
# once the owner's first connection made the schemas. Then an author works through kivo-cli,
# cannot change the tables, and a role outside the team cannot reach the stores.
#   tst_teamsetup.sh SERVER_DIR SOURCE_DIR KIVO_CLI
set -uo pipefail
dir=${1:?usage: tst_teamsetup.sh SERVER_DIR SOURCE_DIR KIVO_CLI}
src=${2:?}
cli=${3:?}
# shellcheck disable=SC1091
. "$dir/server.env"
tmp=$(mktemp -d)
failed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }

psql_as() { # ROLE DATABASE: statements on standard input
    "$KIVO_PG_BIN/psql" -X -q -v ON_ERROR_STOP=1 -h "$PGHOST" -p "$PGPORT" -U "$1" -d "$2" "${@:3}" 2>&1
}
uri() { echo "postgresql:///kivo?host=$PGHOST&port=$PGPORT&user=$1"; }
cleanup() {
    psql_as "$PGUSER" postgres >/dev/null <<'SQL'
DROP DATABASE IF EXISTS kivo WITH (FORCE);
DROP ROLE IF EXISTS alice;
DROP ROLE IF EXISTS mallory;
DROP ROLE IF EXISTS kivo_authors;
DROP ROLE IF EXISTS kivo_owner;
SQL
    rm -rf "$tmp"
}
cleanup
mkdir -p "$tmp"
trap cleanup EXIT

# The ```sql blocks of the section, in order.
awk -v out="$tmp/block" '
    /^## / { inside_section = ($0 == "## A team store on a server") }
    inside_section && !inside && /^```sql[ \t]*$/ { inside = 1; n++; file = out n ".sql"; printf "" > file; next }
    inside && /^```[ \t]*$/ { inside = 0; close(file); next }
    inside { print >> file }
' "$src/README.md"
[ -s "$tmp/block1.sql" ] && [ -s "$tmp/block2.sql" ] || { echo "FAIL: the README has no setup statements"; exit 1; }

out=$(psql_as "$PGUSER" postgres <"$tmp/block1.sql") || fail "the superuser's statements: $out"
export KIVO_DATA_DIR="$tmp/data"
out=$("$cli" --server "$(uri kivo_owner)" list 2>&1) || fail "the owner's first connection: $out"
out=$(psql_as kivo_owner kivo <"$tmp/block2.sql") || fail "the owner's grants: $out"

# An author works.
export KIVO_SERVER="$(uri alice)"
run() { # what it is, then the command
    local what=$1
    shift
    out=$("$@" 2>&1) || fail "$what: $out"
}
run "an author imports" "$cli" import "$src/tests/fixtures/team_alpha.class" "Team Alpha"
run "an author copies" "$cli" copy "Team Alpha" "Team Beta"
run "an author exports" "$cli" export "Team Beta" "$tmp/beta.class"
run "an author deletes" "$cli" delete "Team Alpha"
out=$("$cli" list 2>&1)
[ "$out" = "Team Beta" ] || fail "the author's list: $out"
"$cli" show "$tmp/beta.class" >/dev/null 2>&1 || fail "the author's export does not read back"

# An author cannot change the tables, nor the version a store records.
for sql in "DROP TABLE kivo_dat.classdef" "ALTER TABLE kivo_ref.weapon ADD COLUMN x int" \
    "UPDATE kivo_dat.store_version SET version = 99" "CREATE TABLE kivo_dat.t (x int)"; do
    if out=$(echo "$sql" | psql_as alice kivo); then fail "an author could: $sql"; fi
done

# An author adds to the journal and reads it, but can neither change nor delete its rows.
out=$("$cli" history 2>&1) || fail "the author's history: $out"
case "$out" in *$'\talice\tImport\t'*) ;; *) fail "the history names no import by alice: $out" ;; esac
for sql in "UPDATE kivo_dat.journal SET command = 'x'" "DELETE FROM kivo_dat.journal_row" \
    "DELETE FROM kivo_ref.journal" "TRUNCATE kivo_dat.journal_classdef"; do
    if out=$(echo "$sql" | psql_as alice kivo); then fail "an author could: $sql"; fi
done

# Stores of version 4, as the program before the journal made them: an author's program
# says so and changes nothing, the owner upgrades them, and the author works on.
psql_as kivo_owner kivo >/dev/null <<'SQL' || fail "the owner could not make stores of version 4"
DROP TABLE kivo_dat.journal, kivo_dat.journal_row, kivo_dat.journal_classdef;
DROP TABLE kivo_ref.journal, kivo_ref.journal_row;
DROP FUNCTION kivo_dat.journal_stamp(), kivo_ref.journal_stamp();
UPDATE kivo_dat.store_version SET version = 4;
UPDATE kivo_ref.store_version SET version = 4;
SQL
if out=$("$cli" copy "Team Beta" "Team Gamma" 2>&1); then
    fail "an author's program worked on a store of version 4"
fi
case "$out" in *"kivo-cli --server URI upgrade"*) ;; *) fail "the refusal names no upgrade: $out" ;; esac
if out=$("$cli" upgrade 2>&1); then fail "an author upgraded the stores"; fi
case "$out" in *"only its owner"*) ;; *) fail "the author's upgrade names no owner: $out" ;; esac
version() {
    "$KIVO_PG_BIN/psql" -X -q -tA -h "$PGHOST" -p "$PGPORT" -U kivo_owner -d kivo \
        -c "SELECT version FROM kivo_$1.store_version" 2>&1
}
[ "$(version dat)" = 4 ] && [ "$(version ref)" = 4 ] || fail "a refused upgrade changed the version"
out=$("$cli" --server "$(uri kivo_owner)" upgrade 2>&1) || fail "the owner's upgrade: $out"
[ "$(version dat)" = 5 ] && [ "$(version ref)" = 5 ] || fail "the upgrade left the versions $(version dat) $(version ref)"
run "an author copies after the upgrade" "$cli" copy "Team Beta" "Team Gamma"
change=$("$cli" history "Team Gamma" 2>&1 | cut -f 1)
run "an author reverts the copy" "$cli" revert "$change"
[ "$("$cli" list 2>&1)" = "Team Beta" ] || fail "the revert left: $("$cli" list 2>&1)"
if out=$(echo "DELETE FROM kivo_dat.journal" | psql_as alice kivo); then
    fail "after the upgrade an author could delete journal rows"
fi

# A store of version 5 whose journal keeps no command ids, as made before it did: an author
# works on, cannot add the column, and the owner's upgrade adds it, which the author then writes.
echo "ALTER TABLE kivo_dat.journal DROP COLUMN command_id" | psql_as kivo_owner kivo >/dev/null ||
    fail "the owner could not drop the column"
run "an author copies without the ids" "$cli" copy "Team Beta" "Team Delta"
if out=$("$cli" upgrade 2>&1); then fail "an author added the ids: $out"; fi
case "$out" in *"only its owner"*) ;; *) fail "the author's upgrade names no owner: $out" ;; esac
out=$("$cli" --server "$(uri kivo_owner)" upgrade 2>&1) || fail "the owner's upgrade of the ids: $out"
case "$out" in *"command id"*) ;; *) fail "the owner's upgrade does not name the ids: $out" ;; esac
run "an author deletes with the ids" "$cli" delete "Team Delta"
ids=$(echo "SELECT count(command_id) FROM kivo_dat.journal WHERE command = 'Delete'" | psql_as alice kivo -tA)
[ "$ids" = 1 ] || fail "the author's delete wrote no command id: $ids"

# A role outside the team cannot connect, and nothing changes.
psql_as "$PGUSER" postgres >/dev/null <<<"CREATE ROLE mallory LOGIN;"
if out=$("$cli" --server "$(uri mallory)" delete "Team Beta" 2>&1); then
    fail "a role outside the team deleted a configuration"
fi
case "$out" in *"kivo_dat on postgresql:///kivo"*) ;; *) fail "mallory's refusal names no store: $out" ;; esac
[ "$("$cli" list 2>&1)" = "Team Beta" ] || fail "mallory's attempt changed the store"

[ "$failed" -eq 0 ] && echo "the README's team setup works"
[ "$failed" -eq 0 ]
