#!/usr/bin/env bash
# Crash consistency with the stores on a PostgreSQL server of this run's own
# (tests/support/pg_throwaway.sh), each kill on a database of its own:
#   kivo-cli killed   SIGKILL at spread moments of import, copy and delete: the configuration
#                     is whole or absent, no class row lacks its configuration, the other
#                     configurations are untouched, and the next command works
#   server stopped    the server stopped at once (pg_ctl stop -m immediate, as a crash does)
#                     during an import and during a copy, then started again: after its
#                     recovery the same holds, and kivo-cli either finished or failed with
#                     its message
#
#   crash_consistency_server.sh [KILLS] [SERVER_STOPS]   (per command; default 24 and 8)
# Needs KIVO_CLI (the kivo-cli to test) and PostgreSQL's programs (exit 77 without them).
# KIVO_CRASH_JOBS sets how many kills of kivo-cli run side by side (default 8).
set -uo pipefail

kills="${1:-24}"
stops="${2:-8}"
jobs="${KIVO_CRASH_JOBS:-8}"
cli="${KIVO_CLI:?set KIVO_CLI to the kivo-cli to test}"
here="$(cd "$(dirname "$0")" && pwd)"
throwaway="$here/../support/pg_throwaway.sh"
bin="${KIVO_PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)}"
if [ -z "$bin" ] || [ ! -x "$bin/psql" ] || [ ! -x "$bin/createdb" ]; then
    echo "PostgreSQL's programs are not installed"
    exit 77
fi
export KIVO_PG_BIN="$bin"
# Only the server of this run: none of the caller's shell.
unset KIVO_SERVER PGHOST PGPORT PGUSER PGDATABASE PGSERVICE

work="$(mktemp -d "${TMPDIR:-/tmp}/kivo-crash.XXXXXX")"
# The server's own folder: its user must reach it, which $work (private to this user) is not.
pgdir="$(mktemp -d "${TMPDIR:-/tmp}/kivo-crash-pg.XXXXXX")"
cleanup() {
    "$throwaway" destroy "$pgdir" >/dev/null 2>&1
    rm -rf "$work" "$pgdir"
}
trap cleanup EXIT
failures="$work/failures"
: >"$failures"

fail() { echo "FAIL: $*" | tee -a "$failures" >&2; }

first_uri="$("$throwaway" start "$pgdir")" || { echo "the server did not start" >&2; exit 1; }
port="${first_uri##*port=}"
port="${port%%&*}"
pg=(-h "$pgdir" -p "$port" -U kivo_test)
uri_of() { echo "postgresql:///$1?host=$pgdir&port=$port&user=kivo_test"; }
q() { "$bin/psql" "${pg[@]}" -d "$1" -X -A -t -q -v ON_ERROR_STOP=1 -c "$2"; }
# A copy of database TEMPLATE. The server's default way of copying logs the pages of the
# copy, sequences included as they stand, and after a crash restores a sequence behind the
# ids its rows have taken: the copies the server is stopped under are made by copying the
# files after a checkpoint instead.
newdb() { "$bin/createdb" "${pg[@]}" -T "$2" ${3:+-S "$3"} "$1"; } # name template [strategy]
dropdb() { "$bin/dropdb" "${pg[@]}" --force --if-exists "$1"; }

# Waits until no program is connected to database DB any more: the server goes on with the
# statements of a killed client until it notices, and a commit it had sent still lands.
settle() { # db
    local i
    for i in $(seq 300); do
        [ "$(q "$1" "select count(*) from pg_stat_activity where datname = current_database()
                     and pid <> pg_backend_pid()")" = 0 ] && return 0
        sleep 0.1
    done
    fail "$1: a connection of a killed kivo-cli still stands after 30s"
}

# kivo-cli on the stores of database DB, with a data directory of its own; ended after
# $kivo_timeout seconds when that is set (a command that waits for ever is a fault too).
# With $kivo_exec set, the shell that runs the function becomes kivo-cli, so that a kill of
# a background run's pid reaches kivo-cli itself rather than a shell around it.
kivo() { # db args...
    local db="$1"
    shift
    mkdir -p "$work/data-$db"
    ${kivo_exec:+exec} ${kivo_timeout:+timeout "$kivo_timeout"} "$cli" \
        --server "$(uri_of "$db")" --data-dir "$work/data-$db" "$@"
}

# A class file of N classes named NAME; every class differs, so a half copy shows.
make_class_file() {
    awk -v n="$1" -v name="$2" 'BEGIN {
        ORS = "\r\n"; print "V3 crash"; print name
        for (i = 1; i <= n; i++) {
            print ""; print "[" name " class " i "]"
            print "male red" i " blue" i " " (i % 100)
            print "1 " (i % 7) " 3 4 5 6 7 8 9 " (i % 11)
            print (i % 5) " 2 3"
            print (i % 300) " " (i % 500) " " (i % 200) "  " (i % 2097152) "  " (i % 512)
            print (i % 200) " 50 50 50 200 " (i % 50)
        }
    }' >"$3"
}

# Columns of a class apart from its key and its configuration (set once the stores exist).
cols=""

# What a configuration holds, as "classes:digest": equal prints are equal configurations.
print_of() { # db name
    q "$1" "select count(*) || ':' || coalesce(md5(string_agg(row($cols)::text, '|'
                order by class_num)), '-')
            from kivo_dat.classdef where package_name = '$2'"
}
has_config() { q "$1" "select count(*) from kivo_dat.package where package_name = '$2'"; }

# Store invariants that hold after every kill, whatever the command was.
check_store() { # db label
    local r
    r="$(q "$1" "select count(*) from kivo_dat.classdef c where not exists
                 (select 1 from kivo_dat.package p where p.package_name = c.package_name)" 2>&1)"
    [ "$r" = 0 ] || { fail "$2: $r class rows belong to no configuration"; return 1; }
    r="$(q "$1" "select count(*) from kivo_dat.store_version" 2>&1)"
    [ "$r" = 1 ] || { fail "$2: the store's version reads '$r'"; return 1; }
}

# A configuration is whole (as the reference print) or absent (no row at all).
whole_or_absent() { # db name reference-print label -> prints "whole" or "absent"
    local p n
    p="$(has_config "$1" "$2")"
    n="$(print_of "$1" "$2")"
    if [ "$p" = 0 ]; then
        [ "$n" = "0:-" ] || { fail "$4: '$2' is gone but its classes remain ($n)"; return 1; }
        echo absent
        return 0
    fi
    [ "$n" = "$3" ] || { fail "$4: '$2' holds $n, not the whole $3"; return 1; }
    echo whole
}

other_intact() { # db label
    [ "$(print_of "$1" Other)" = "$other_print" ] || { fail "$2: configuration Other was changed"; return 1; }
}

# The store still takes commands after the crash: a list and a small write.
still_works() { # db label
    local out
    out="$(kivo "$1" list 2>&1)" || { fail "$2: list after the crash failed: $out"; return 1; }
    out="$(kivo "$1" copy Other Probe 2>&1)" || { fail "$2: a copy after the crash failed: $out"; return 1; }
    [ "$(print_of "$1" Probe)" = "$other_print" ] || { fail "$2: the copy after the crash is not whole"; return 1; }
}

# Runs the command, kills it after DELAY seconds, and reports "killed" or "finished".
run_and_kill() { # delay command...
    local delay="$1" err
    shift
    err="$(mktemp "$work/err.XXXXXX")"
    kivo_exec=1 "$@" >/dev/null 2>"$err" &
    local pid=$!
    sleep "$delay"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    local rc=$?
    case $rc in
    137) echo killed ;;
    0) echo finished ;;
    *)
        echo "failed($rc)"
        fail "$* ended with $rc by itself: $(cat "$err")"
        ;;
    esac
    rm -f "$err"
}

# Median wall time in seconds of `jobs` runs side by side, as the kills will run.
measure() { # template command...
    local template="$1" i
    shift
    for i in $(seq "$jobs"); do
        (
            db="measure$i"
            newdb "$db" "$template"
            t0=$(date +%s%N)
            kivo "$db" "$@" >/dev/null 2>&1
            t1=$(date +%s%N)
            echo $(((t1 - t0) / 1000))
            dropdb "$db"
        ) &
    done | sort -n | awk '{ a[NR] = $1 } END { printf "%.4f\n", a[int((NR + 1) / 2)] / 1e6 }'
    wait
}

# COUNT kills of one scenario, JOBS at a time, the i-th after i/COUNT of 1.3 times the
# duration, and the outcomes counted.
campaign() { # name count jobs duration one-kill-fn
    local name="$1" count="$2" parallel="$3" duration="$4" fn="$5" i delay
    local results="$work/results-$name"
    : >"$results"
    for i in $(seq 0 $((count - 1))); do
        delay="$(awk -v i="$i" -v k="$count" -v d="$duration" 'BEGIN { printf "%.4f", i / k * d * 1.3 }')"
        "$fn" "$i" "$delay" >>"$results" &
        while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n; done
    done
    wait
    echo "$name: $count kills over $(awk -v d="$duration" 'BEGIN { printf "%.3f", d * 1.3 }')s:" \
        "$(sort "$results" | uniq -c | awk '{ printf "%s%s %s", sep, $1, $2; sep = ", " }')"
    [ "$(wc -l <"$results")" = "$count" ] || fail "$name: only $(wc -l <"$results") of $count kills reported"
}

# ---------------------------------------------------------------------------------------
# The stores: databases to copy each kill's from

import_n=20000
copy_n=30000
echo "building stores on the server in $pgdir"
make_class_file 3 Other "$work/other.class"
make_class_file "$import_n" Big "$work/big.class"
make_class_file "$copy_n" Huge "$work/huge.class"
"$bin/createdb" "${pg[@]}" base || exit 1
kivo base import "$work/other.class" Other >/dev/null || { echo "cannot build the store" >&2; exit 1; }
newdb full base && newdb huge base || exit 1
kivo full import "$work/big.class" Big >/dev/null || exit 1
kivo huge import "$work/huge.class" Huge >/dev/null || exit 1
cols="$(q base "select string_agg(column_name, ', ' order by ordinal_position)
                from information_schema.columns where table_schema = 'kivo_dat'
                and table_name = 'classdef' and column_name not in ('id', 'package_name')")"
other_print="$(print_of base Other)"
big_print="$(print_of full Big)"
huge_print="$(print_of huge Huge)"
[ "$other_print" = "3:${other_print#3:}" ] && [ "${big_print%%:*}" = "$import_n" ] &&
    [ "${huge_print%%:*}" = "$copy_n" ] || { echo "the reference stores are not whole" >&2; exit 1; }
for d in base full huge; do
    check_store "$d" "reference store $d" || exit 1
done

# ---------------------------------------------------------------------------------------
# kivo-cli killed

# After a kill or a stop: the store's invariants, Other untouched and the configuration of
# the command whole or absent (whole when the command finished), the source of a copy
# whole; then the next commands work. Prints how/state.
judge() { # db how config reference-print label [source-of-a-copy]
    local db="$1" how="$2" config="$3" print="$4" label="$5" source="${6:-}" state
    if check_store "$db" "$label" && other_intact "$db" "$label" &&
        { [ -z "$source" ] || [ "$(whole_or_absent "$db" "$source" "$huge_print" "$label")" = whole ]; } &&
        state="$(whole_or_absent "$db" "$config" "$print" "$label")"; then
        [ "$how" = finished ] && [ "$state" != "$expected_when_finished" ] &&
            fail "$label: it finished but $config is $state"
        still_works "$db" "$label"
        echo "$how/$state"
    else
        echo "$how/broken"
    fi
}

kill_import() { # i delay
    local db="import$1" how
    newdb "$db" base
    how="$(run_and_kill "$2" kivo "$db" import "$work/big.class" Big)"
    settle "$db"
    expected_when_finished=whole judge "$db" "$how" Big "$big_print" "import kill $1 ($2s)"
    dropdb "$db"
}

kill_copy() {
    local db="copy$1" how
    newdb "$db" huge
    how="$(run_and_kill "$2" kivo "$db" copy Huge Copy)"
    settle "$db"
    expected_when_finished=whole judge "$db" "$how" Copy "$huge_print" "copy kill $1 ($2s)" Huge
    dropdb "$db"
}

kill_delete() {
    local db="delete$1" how
    newdb "$db" huge
    how="$(run_and_kill "$2" kivo "$db" delete Huge)"
    settle "$db"
    expected_when_finished=absent judge "$db" "$how" Huge "$huge_print" "delete kill $1 ($2s)"
    dropdb "$db"
}

# ---------------------------------------------------------------------------------------
# The server stopped under a command

# Starts the command, stops the server at once after DELAY seconds, starts it again and
# reports "finished" (the command ended well before the stop) or "failed" (it said why).
run_and_stop() { # delay command...
    local delay="$1" err rc
    shift
    err="$(mktemp "$work/err.XXXXXX")"
    kivo_exec=1 "$@" >/dev/null 2>"$err" &
    local pid=$!
    sleep "$delay"
    "$throwaway" stop "$pgdir" || fail "the server did not stop"
    wait "$pid"
    rc=$?
    "$throwaway" start "$pgdir" >/dev/null || fail "the server did not start again"
    case $rc in
    0) echo finished ;;
    1)
        if grep -Eq '^kivo-cli: .*(the connection to the server.* was lost|the server cannot be reached)' "$err"; then
            echo failed
        elif grep -q '^kivo-cli: ' "$err"; then
            echo "failed-unclearly"
            fail "$* failed without saying the server was lost: $(cat "$err")"
        else
            echo "failed-silently"
            fail "$* failed with no message of its own: $(cat "$err")"
        fi
        ;;
    *)
        echo "ended($rc)"
        fail "$* ended with $rc when the server stopped: $(cat "$err")"
        ;;
    esac
    rm -f "$err"
}

stop_import() {
    local db="simport$1" how
    newdb "$db" base file_copy
    how="$(kivo_timeout=120 run_and_stop "$2" kivo "$db" import "$work/big.class" Big)"
    expected_when_finished=whole judge "$db" "$how" Big "$big_print" "server stop $1 in an import ($2s)"
    dropdb "$db"
}

stop_copy() {
    local db="scopy$1" how
    newdb "$db" huge file_copy
    how="$(kivo_timeout=120 run_and_stop "$2" kivo "$db" copy Huge Copy)"
    expected_when_finished=whole judge "$db" "$how" Copy "$huge_print" "server stop $1 in a copy ($2s)" Huge
    dropdb "$db"
}

start=$(date +%s)
for c in import:base copy:huge delete:huge; do
    name="${c%%:*}"
    case $name in
    import) duration="$(measure base import "$work/big.class" Big)" ;;
    copy) duration="$(measure huge copy Huge Copy)" ;;
    delete) duration="$(measure huge delete Huge)" ;;
    esac
    campaign "$name" "$kills" "$jobs" "$duration" "kill_$name"
done
# One server: one stop at a time, each timed against a command running alone.
jobs_before="$jobs"
jobs=1
duration="$(measure base import "$work/big.class" Big)"
campaign "server stop in an import" "$stops" 1 "$duration" stop_import
duration="$(measure huge copy Huge Copy)"
campaign "server stop in a copy" "$stops" 1 "$duration" stop_copy
jobs="$jobs_before"
echo "took $(($(date +%s) - start))s"

if [ -s "$failures" ]; then
    echo "$(wc -l <"$failures") failures" >&2
    exit 1
fi
echo "every kill and every stop of the server left the stores whole"
