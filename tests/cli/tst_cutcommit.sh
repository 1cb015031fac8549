#!/usr/bin/env bash
# A write whose connection breaks at its COMMIT: kivo-cli reaches the test's database through
# kivo-delay-proxy, which breaks the connection once the server has committed but before its
# answer gets back (the change landed), or before the COMMIT reaches the server (it did not).
# kivo-cli connects again, looks its change up and says which, its exit status with it; the
# store holds exactly what it says. On a store whose journal keeps no command ids it says it
# cannot tell, and the owner's upgrade gives the journal the column.
#   tst_cutcommit.sh SERVER_DIR SOURCE_DIR KIVO_CLI KIVO_DELAY_PROXY   (run by on_server.sh,
#   which makes the database KIVO_TEST_DATABASE)
set -uo pipefail
dir=${1:?usage: tst_cutcommit.sh SERVER_DIR SOURCE_DIR KIVO_CLI KIVO_DELAY_PROXY}
src=${2:?}
cli=${3:?}
proxy=${4:?}
# shellcheck disable=SC1091
. "$dir/server.env"
db=${KIVO_TEST_DATABASE:?run through on_server.sh}
direct=${KIVO_SERVER:?}
tmp=$(mktemp -d)
failed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
trap 'rm -rf "$tmp"' EXIT
export KIVO_DATA_DIR="$tmp/data"
sql() { "$KIVO_PG_BIN/psql" -X -q -A -t -h "$PGHOST" -p "$PGPORT" -U "$PGUSER" -d "$db" -c "$1"; }

coproc PROXY { "$proxy" --to-unix "$PGHOST/.s.PGSQL.$PGPORT" --round-trip-ms 0; }
answer() { # what the proxy says next, within the programs' deadline
    local line=""
    read -r -t 60 line <&"${PROXY[0]}"
    echo "$line"
}
line=$(answer)
port=${line#port }
[ -n "$port" ] && [ "$port" != "$line" ] || { echo "FAIL: the proxy does not listen: $line"; exit 1; }
via="postgresql://$PGUSER@127.0.0.1:$port/$db?connect_timeout=10"

"$cli" import "$src/tests/fixtures/team_alpha.class" "Base" >/dev/null 2>&1 ||
    fail "the configuration to set fields of cannot be imported"
speed() { sql "SELECT max_speed FROM kivo_dat.classdef WHERE package_name = 'Base' AND class_num = 1"; }
before=$(speed)

landed="The change was stored; the connection to the server broke before the server confirmed it."
notLanded="is not in the store: nothing was changed"
unknown="cannot be told"
# The journal's insert opens every write's change: the COMMIT after it is the write's own.
marker="journal (changed_by"

# what | cut | command and its arguments | exit status | what stderr holds | the check of the store
cases=(
    "import, committed|after|import $src/tests/fixtures/team_alpha.class Landed|0|$landed|imported Landed"
    "import, not committed|before|import $src/tests/fixtures/team_alpha.class Lost|1|$notLanded|absent Lost"
    "set, committed|after|set Base 1 max_speed=321|0|$landed|speed 321"
    "set, not committed|before|set Base 1 max_speed=322|1|$notLanded|speed 321"
)
check() { # the check of a case
    case "$1" in
    imported\ *)
        [[ $'\n'"$("$cli" list 2>&1)"$'\n' == *$'\n'"${1#imported }"$'\n'* ]] ||
            return 1
        # One change in the history, not two: the import was not repeated.
        [ "$("$cli" history "${1#imported }" 2>&1 | grep -c $'\tImport')" = 1 ]
        ;;
    absent\ *)
        [[ $'\n'"$("$cli" list 2>&1)"$'\n' != *$'\n'"${1#absent }"$'\n'* ]] &&
            [ -z "$("$cli" history "${1#absent }" 2>&1)" ]
        ;;
    speed\ *) [ "$(speed)" = "${1#speed }" ] ;;
    esac
}
for c in "${cases[@]}"; do
    IFS='|' read -r what how command status says store <<<"$c"
    echo "cut-$how-commit $marker" >&"${PROXY[1]}"
    [ "$(answer)" = armed ] || { fail "$what: the proxy took no cut"; continue; }
    # shellcheck disable=SC2086
    err=$("$cli" --server "$via" $command 2>&1 >/dev/null)
    rc=$?
    [ "$(answer)" = cut ] || fail "$what: the connection was not cut"
    [ "$rc" = "$status" ] || fail "$what: exit status $rc, not $status: $err"
    [[ $err == *"$says"* ]] || fail "$what: stderr says: $err"
    check "$store" || fail "$what: the store does not hold what was said ($store)"
done
[ "$(speed)" != "$before" ] || fail "no set landed at all"

# A store made before the journal kept the ids: the authors still write to it, and a cut-off
# commit is said to be unknown, with where to look. The owner's upgrade adds the column.
sql "ALTER TABLE kivo_dat.journal DROP COLUMN command_id" || fail "the column cannot be dropped"
echo "cut-after-commit $marker" >&"${PROXY[1]}"
[ "$(answer)" = armed ] || fail "the proxy took no cut"
err=$("$cli" --server "$via" import "$src/tests/fixtures/team_alpha.class" "Unknown" 2>&1 >/dev/null)
rc=$?
[ "$(answer)" = cut ] || fail "without the ids: the connection was not cut"
[ "$rc" = 1 ] || fail "without the ids: exit status $rc: $err"
[[ $err == *"$unknown"* && $err == *"kivo-cli history"* ]] || fail "without the ids: stderr says: $err"
[ "$("$cli" history Unknown 2>&1 | grep -c $'\tImport')" = 1 ] ||
    fail "without the ids: the history does not show the import that landed"
out=$("$cli" copy Base "Copy" 2>&1) || fail "without the ids, a copy: $out"
out=$("$cli" upgrade 2>&1) || fail "the upgrade: $out"
[[ $out == *"command id"* ]] || fail "the upgrade does not say it added the ids: $out"
[ "$(sql "SELECT count(*) FROM information_schema.columns WHERE table_schema = 'kivo_dat' AND table_name = 'journal' AND column_name = 'command_id'")" = 1 ] ||
    fail "the upgrade did not add the column"
echo "cut-after-commit $marker" >&"${PROXY[1]}"
[ "$(answer)" = armed ] || fail "the proxy took no cut"
err=$("$cli" --server "$via" delete "Copy" 2>&1 >/dev/null) || fail "after the upgrade: $err"
[ "$(answer)" = cut ] || fail "after the upgrade: the connection was not cut"
[[ $err == *"$landed"* ]] || fail "after the upgrade: stderr says: $err"

[ "$failed" -eq 0 ] && echo "a command whose commit was cut off says whether it landed"
[ "$failed" -eq 0 ]
