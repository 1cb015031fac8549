#!/usr/bin/env bash
# A team's primary server and a streaming standby behind one two-host URI with
# target_session_attrs=read-write: the primary stops, the standby is promoted, and kivo-cli
# goes on with the same URI on the promoted one, every configuration still there.
#   tst_failover.sh SERVER_DIR SOURCE_DIR KIVO_CLI   (SERVER_DIR: the suite's server, for its
#   binaries)
set -uo pipefail
dir=${1:?usage: tst_failover.sh SERVER_DIR SOURCE_DIR KIVO_CLI}
src=${2:?}
cli=${3:?}
# shellcheck disable=SC1091
. "$dir/server.env"
bin=$KIVO_PG_BIN
tmp=$(mktemp -d)
chmod 755 "$tmp"
failed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
# The ports only name the socket files in the test's own folder.
p1=56341
p2=56342
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        (cd "$tmp" && setpriv --reuid=nobody --regid="$(id -gn nobody)" --clear-groups "$@")
    else
        (cd "$tmp" && "$@")
    fi
}
[ "$(id -u)" -eq 0 ] && chown nobody "$tmp"
cleanup() {
    for d in primary standby; do
        [ -d "$tmp/$d" ] && as_owner "$bin/pg_ctl" -D "$tmp/$d" -m immediate -w stop >/dev/null 2>&1
    done
    rm -rf "$tmp"
}
trap cleanup EXIT
sql() { # PORT: one statement, its rows unaligned
    "$bin/psql" -X -q -A -t -h "$tmp" -p "$1" -U kivo_test -d kivo -c "$2"
}

as_owner "$bin/initdb" -D "$tmp/primary" -U kivo_test --auth=trust --no-sync >"$tmp/initdb.log" 2>&1 ||
    { cat "$tmp/initdb.log"; exit 1; }
as_owner "$bin/pg_ctl" -D "$tmp/primary" -l "$tmp/primary.log" -w \
    -o "-k $tmp -c listen_addresses='' -p $p1" start >/dev/null || { cat "$tmp/primary.log"; exit 1; }
as_owner "$bin/createdb" -h "$tmp" -p $p1 -U kivo_test kivo || exit 1
as_owner "$bin/pg_basebackup" -h "$tmp" -p $p1 -U kivo_test -D "$tmp/standby" -R -X stream ||
    exit 1
as_owner "$bin/pg_ctl" -D "$tmp/standby" -l "$tmp/standby.log" -w \
    -o "-k $tmp -c listen_addresses='' -p $p2" start >/dev/null || { cat "$tmp/standby.log"; exit 1; }

export KIVO_DATA_DIR="$tmp/data"
export KIVO_SERVER="postgresql:///kivo?host=$tmp,$tmp&port=$p1,$p2&user=kivo_test&target_session_attrs=read-write"
run() { # what it is, then the command
    local what=$1
    shift
    out=$("$@" 2>&1) || fail "$what: $out"
}
run "import on the primary" "$cli" import "$src/tests/fixtures/team_alpha.class" "Team Alpha"
run "copy on the primary" "$cli" copy "Team Alpha" "Team Beta"
# The standby has replayed all the primary wrote before the primary stops.
lsn=$(sql $p1 "SELECT pg_current_wal_lsn()")
for _ in $(seq 1 600); do
    [ "$(sql $p2 "SELECT pg_last_wal_replay_lsn() >= '$lsn'")" = t ] && break
    sleep 0.1
done
[ "$(sql $p2 "SELECT count(*) FROM kivo_dat.package")" = 2 ] || fail "the standby has not replayed"

as_owner "$bin/pg_ctl" -D "$tmp/primary" -m fast -w stop >/dev/null || fail "the primary did not stop"
as_owner "$bin/pg_ctl" -D "$tmp/standby" -w promote >/dev/null || fail "the standby was not promoted"

out=$("$cli" list 2>&1)
[ "$out" = $'Team Alpha\nTeam Beta' ] || fail "the list on the promoted standby: $out"
run "import on the promoted standby" "$cli" import "$src/tests/fixtures/team_alpha.class" "Team Gamma"
run "delete on the promoted standby" "$cli" delete "Team Beta"
# A deleted configuration's row stays, kept by the journal under a key below every name's.
[ "$(sql $p2 "SELECT string_agg(package_name, ',' ORDER BY package_name) FROM kivo_dat.package WHERE package_key >= ' '")" = "Team Alpha,Team Gamma" ] ||
    fail "the promoted standby does not hold what was written"

[ "$failed" -eq 0 ] && echo "the commands follow the promoted standby"
[ "$failed" -eq 0 ]
