#!/usr/bin/env bash
# Crash consistency: kills kivo-cli with SIGKILL at spread moments of its run and checks what
# it leaves behind, on the store files or on a PostgreSQL server of this run's own.
# On either backend:
#   import, copy, delete  every configuration is whole or absent, no class row lacks its
#                         configuration, the other configurations are untouched, and the next
#                         command works
# On the files alone:
#   the same three        the store also passes integrity_check and foreign_key_check
#   export                the target is the earlier file or the whole new one
#   first start, modid    a store appears whole or not at all; kivo.ini is the old or new one
#   upgrade               a store of the first version opened by this one is the old store or
#                         the upgraded one, every row kept either way; a copy kept beside it
#                         is whole
# On the server alone (tests/support/pg_throwaway.sh; each kill on a database of its own):
#   server stopped        the server stopped at once (pg_ctl stop -m immediate, as a crash
#                         does) during an import and during a copy, then started again: after
#                         its recovery the same holds, and kivo-cli either finished or failed
#                         with its message
#
#   crash_consistency.sh [KILLS]                     the files (KILLS per command, default 100)
#   crash_consistency.sh --server [KILLS] [STOPS]    the server (per command; default 24 and 8)
# Needs KIVO_CLI (the kivo-cli to test), and sqlite3 for the files or PostgreSQL's programs
# for the server (exit 77 without them). KIVO_CRASH_JOBS sets how many kills run side by side
# (default 8).
set -uo pipefail

backend=files
if [ "${1:-}" = --server ]; then
    backend=server
    shift
fi
if [ "$backend" = files ]; then
    kills="${1:-100}"
else
    kills="${1:-24}"
    stops="${2:-8}"
fi
jobs="${KIVO_CRASH_JOBS:-8}"
cli="${KIVO_CLI:?set KIVO_CLI to the kivo-cli to test}"
here="$(cd "$(dirname "$0")" && pwd)"
# Only the stores of this run: none of the caller's shell.
unset KIVO_SERVER PGHOST PGPORT PGUSER PGDATABASE PGSERVICE

work="$(mktemp -d "${TMPDIR:-/tmp}/kivo-crash.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures="$work/failures"
: >"$failures"

fail() { echo "FAIL: $*" | tee -a "$failures" >&2; }

# ---------------------------------------------------------------------------------------
# The backend. A store has a name; each backend gives
#   store_new NAME [TEMPLATE]  a new store, a copy of TEMPLATE's when given
#   store_drop NAME            removes it
#   store_args NAME            sets `at` to kivo-cli's options for it
#   q NAME SQL                 runs SQL on its classes' store (tables without a schema)
#   settle NAME                returns once a killed kivo-cli can change it no more
#   check_backend NAME LABEL   invariants of the backend's own
#   class_columns              columns of a class apart from its key and its configuration

if [ "$backend" = files ]; then
    command -v sqlite3 >/dev/null || { echo "sqlite3 is missing (scripts/install-deps)" >&2; exit 1; }

    # The reference stores are read by every check side by side, and the first reader of a
    # store sets up its shared memory under a brief lock: wait for it rather than fail.
    sqlite() { sqlite3 -batch -noheader -cmd ".timeout 10000" "$@"; }
    store_new() {
        mkdir -p "$work/$1"
        [ -z "${2:-}" ] || cp "$work/$2"/kivo_dat.mdb "$work/$2"/kivo_ref.mdb "$work/$2"/kivo.ini "$work/$1"/
    }
    store_drop() { rm -rf "${work:?}/$1"; }
    store_args() { at=(--data-dir "$work/$1"); }
    q() { sqlite -nullvalue '<null>' "$work/$1/kivo_dat.mdb" "$2"; }
    settle() { :; }
    check_backend() {
        local r
        r="$(q "$1" "pragma integrity_check" 2>&1)"
        [ "$r" = ok ] || { fail "$2: integrity_check says: $r"; return 1; }
        r="$(q "$1" "pragma foreign_key_check" 2>&1)"
        [ -z "$r" ] || { fail "$2: foreign_key_check reports: $r"; return 1; }
    }
    class_columns() {
        q base "select group_concat(name, ', ') from pragma_table_info('classdef')
                where name not in ('id', 'package_name')"
    }
else
    throwaway="$here/../support/pg_throwaway.sh"
    bin="${KIVO_PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)}"
    if [ -z "$bin" ] || [ ! -x "$bin/psql" ] || [ ! -x "$bin/createdb" ]; then
        echo "PostgreSQL's programs are not installed"
        exit 77
    fi
    export KIVO_PG_BIN="$bin"
    # The server's own folder: its user must reach it, which $work (private to this user) is not.
    pgdir="$(mktemp -d "${TMPDIR:-/tmp}/kivo-crash-pg.XXXXXX")"
    cleanup() {
        "$throwaway" destroy "$pgdir" >/dev/null 2>&1
        rm -rf "$work" "$pgdir"
    }
    trap cleanup EXIT
    first_uri="$("$throwaway" start "$pgdir")" || { echo "the server did not start" >&2; exit 1; }
    port="${first_uri##*port=}"
    port="${port%%&*}"
    pg=(-h "$pgdir" -p "$port" -U kivo_test)

    # A copy of database TEMPLATE. The server's default way of copying logs the pages of the
    # copy, sequences included as they stand, and after a crash restores a sequence behind
    # the ids its rows have taken: the copies the server is stopped under are made by copying
    # the files after a checkpoint instead (STRATEGY file_copy).
    store_new() { "$bin/createdb" "${pg[@]}" ${2:+-T "$2"} ${3:+-S "$3"} "$1"; } # name [template [strategy]]
    store_drop() {
        "$bin/dropdb" "${pg[@]}" --force --if-exists "$1"
        rm -rf "${work:?}/data-$1"
    }
    store_args() {
        mkdir -p "$work/data-$1"
        at=(--server "postgresql:///$1?host=$pgdir&port=$port&user=kivo_test" --data-dir "$work/data-$1")
    }
    q() {
        PGOPTIONS="-c search_path=kivo_dat" "$bin/psql" "${pg[@]}" -d "$1" -X -A -t -q \
            -P null='<null>' -v ON_ERROR_STOP=1 -c "$2"
    }
    # The server goes on with the statements of a killed client until it notices, and a
    # commit it had sent still lands: wait until no program is connected to the database.
    settle() {
        local i
        for i in $(seq 300); do
            [ "$(q "$1" "select count(*) from pg_stat_activity where datname = current_database()
                         and pid <> pg_backend_pid()")" = 0 ] && return 0
            sleep 0.1
        done
        fail "$1: a connection of a killed kivo-cli still stands after 30s"
    }
    check_backend() {
        local r
        r="$(q "$1" "select count(*) from store_version" 2>&1)"
        [ "$r" = 1 ] || { fail "$2: the store's version reads '$r'"; return 1; }
    }
    class_columns() {
        q base "select string_agg(column_name, ', ' order by ordinal_position)
                from information_schema.columns where table_schema = 'kivo_dat'
                and table_name = 'classdef' and column_name not in ('id', 'package_name')"
    }
fi

# ---------------------------------------------------------------------------------------
# The checks, the same on both backends

# kivo-cli on store NAME; ended after $kivo_timeout seconds when that is set (a command that
# waits for ever is a fault too). With $kivo_exec set, the shell that runs the function
# becomes kivo-cli, so that a kill of a background run's pid reaches kivo-cli itself rather
# than a shell around it.
kivo() { # store args...
    local at
    store_args "$1"
    shift
    ${kivo_exec:+exec} ${kivo_timeout:+timeout "$kivo_timeout"} "$cli" "${at[@]}" "$@"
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

# What a configuration holds, as "classes:digest of every row": equal prints are equal
# configurations, row for row.
# A deleted configuration the journal keeps (its key below every name's) is absent, as every
# reader takes it.
live="package_name not in (select package_name from package where package_key < ' ')"
print_of() { # store name
    local n h
    n="$(q "$1" "select count(*) from classdef where package_name = '$2' and $live")"
    h="$(q "$1" "select $cols from classdef where package_name = '$2' and $live order by $cols" | md5sum)"
    echo "$n:${h%% *}"
}
has_config() { q "$1" "select count(*) from package where package_name = '$2' and package_key >= ' '"; }

# Store invariants that hold after every kill, whatever the command was.
check_store() { # store label
    local r
    check_backend "$1" "$2" || return 1
    r="$(q "$1" "select count(*) from classdef c where not exists
                 (select 1 from package p where p.package_name = c.package_name)" 2>&1)"
    [ "$r" = 0 ] || { fail "$2: $r class rows belong to no configuration"; return 1; }
}

# A configuration is whole (as the reference print) or absent (no row at all).
whole_or_absent() { # store name reference-print label -> prints "whole" or "absent"
    local p n
    p="$(has_config "$1" "$2")"
    n="$(print_of "$1" "$2")"
    if [ "$p" = 0 ]; then
        [ "${n%%:*}" = 0 ] || { fail "$4: '$2' is gone but its classes remain ($n)"; return 1; }
        echo absent
        return 0
    fi
    [ "$n" = "$3" ] || { fail "$4: '$2' holds $n, not the whole $3"; return 1; }
    echo whole
}

other_intact() { # store label
    [ "$(print_of "$1" Other)" = "$other_print" ] || { fail "$2: configuration Other was changed"; return 1; }
}

# The store still takes commands after the crash: a list and a small write.
still_works() { # store label
    local out
    out="$(kivo "$1" list 2>&1)" || { fail "$2: list after the crash failed: $out"; return 1; }
    out="$(kivo "$1" copy Other Probe 2>&1)" || { fail "$2: a copy after the crash failed: $out"; return 1; }
    [ "$(print_of "$1" Probe)" = "$other_print" ] || { fail "$2: the copy after the crash is not whole"; return 1; }
}

# Runs the command and after DELAY seconds either kills it (kill) or stops the server at once
# and starts it again (stop); prints "killed", "finished" (it ended before) or "failed" (it
# said the server was lost).
run_and() { # kill|stop delay command...
    local way="$1" delay="$2" err rc pid
    shift 2
    err="$(mktemp "$work/err.XXXXXX")"
    kivo_exec=1 "$@" >/dev/null 2>"$err" &
    pid=$!
    sleep "$delay"
    if [ "$way" = kill ]; then
        # A child that has ended stays a zombie until it is waited for, so the kill itself
        # succeeds either way; the exit status tells which it was.
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        rc=$?
    else
        "$throwaway" stop "$pgdir" || fail "the server did not stop"
        wait "$pid"
        rc=$?
        "$throwaway" start "$pgdir" >/dev/null || fail "the server did not start again"
    fi
    case $way:$rc in
    kill:137) echo killed ;;
    *:0) echo finished ;;
    stop:1)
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
    kill:*)
        echo "failed($rc)"
        fail "$* ended with $rc by itself: $(cat "$err")"
        ;;
    *)
        echo "ended($rc)"
        fail "$* ended with $rc when the server stopped: $(cat "$err")"
        ;;
    esac
    rm -f "$err"
}

# Median wall time in seconds of `jobs` runs side by side, as the kills will run.
measure() { # template command... (the command's first argument is the store)
    local template="$1" i
    shift
    for i in $(seq "$jobs"); do
        (
            s="measure$i"
            store_new "$s" "$template"
            t0=$(date +%s%N)
            "$1" "$s" "${@:2}" >/dev/null 2>&1
            t1=$(date +%s%N)
            echo $(((t1 - t0) / 1000))
            store_drop "$s"
        ) &
    done | sort -n | awk '{ a[NR] = $1 } END { printf "%.4f\n", a[int((NR + 1) / 2)] / 1e6 }'
    wait
}

# COUNT kills of one scenario, PARALLEL at a time, the i-th after i/COUNT of 1.3 times the
# duration, and the outcomes counted. The one-kill command gets i and the delay.
campaign() { # name count parallel duration one-kill-command...
    local name="$1" count="$2" parallel="$3" duration="$4" i delay
    shift 4
    local results="$work/results-$name"
    : >"$results"
    for i in $(seq 0 $((count - 1))); do
        delay="$(awk -v i="$i" -v k="$count" -v d="$duration" 'BEGIN { printf "%.4f", i / k * d * 1.3 }')"
        "$@" "$i" "$delay" >>"$results" &
        while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n; done
    done
    wait
    echo "$name: $count kills over $(awk -v d="$duration" 'BEGIN { printf "%.3f", d * 1.3 }')s:" \
        "$(sort "$results" | uniq -c | awk '{ printf "%s%s %s", sep, $1, $2; sep = ", " }')"
    [ "$(wc -l <"$results")" = "$count" ] || fail "$name: only $(wc -l <"$results") of $count kills reported"
}

# ---------------------------------------------------------------------------------------
# The stores

import_n=20000  # the import a user makes of a large mod
copy_n=30000    # copy and delete move one statement's worth of rows: the largest a
                # configuration can number (class numbers are 16-bit)
echo "building the stores ($backend) in $work"
make_class_file 3 Other "$work/other.class"
make_class_file "$import_n" Big "$work/big.class"
make_class_file "$copy_n" Huge "$work/huge.class"

store_new base || exit 1 # Other only
kivo base import "$work/other.class" Other >/dev/null || { echo "cannot build the store" >&2; exit 1; }
if [ "$backend" = files ]; then
    kivo base modid old-id >/dev/null || exit 1 # what the modid kills start from
fi
store_new full base && store_new huge base || exit 1 # Other and Big, Other and Huge
kivo full import "$work/big.class" Big >/dev/null || exit 1
kivo huge import "$work/huge.class" Huge >/dev/null || exit 1
if [ "$backend" = files ]; then
    # The store files are copied closed, so a kill starts from a store without a journal.
    for s in base full huge; do
        sqlite "$work/$s/kivo_dat.mdb" "pragma wal_checkpoint(truncate)" >/dev/null
        rm -f "$work/$s"/*-wal "$work/$s"/*-shm
    done
fi
cols="$(class_columns)"
other_print="$(print_of base Other)"
big_print="$(print_of full Big)"
huge_print="$(print_of huge Huge)"
[ "${other_print%%:*}" = 3 ] && [ "${big_print%%:*}" = "$import_n" ] &&
    [ "${huge_print%%:*}" = "$copy_n" ] || { echo "the reference stores are not whole" >&2; exit 1; }
for s in base full huge; do
    check_store "$s" "reference store $s" || exit 1
done

# ---------------------------------------------------------------------------------------
# import, copy and delete killed (and the server stopped under them)

# What each command starts from, its arguments, the configuration it makes or removes, that
# configuration when it is whole, what the command leaves when it finishes, and the
# configuration a copy reads.
about() { # command
    source=""
    case $1 in
    import) template=base args=(import "$work/big.class" Big) config=Big print="$big_print" finished=whole ;;
    copy) template=huge args=(copy Huge Copy) config=Copy print="$huge_print" finished=whole source=Huge ;;
    delete) template=huge args=(delete Huge) config=Huge print="$huge_print" finished=absent ;;
    esac
}

# After a kill or a stop: the store's invariants, Other untouched and the configuration of
# the command whole or absent (as it finishes when it did), the source of a copy whole; then
# the next commands work. Prints how/state.
judge() { # store how label
    local s="$1" how="$2" label="$3" state
    if check_store "$s" "$label" && other_intact "$s" "$label" &&
        { [ -z "$source" ] || [ "$(whole_or_absent "$s" "$source" "$huge_print" "$label")" = whole ]; } &&
        state="$(whole_or_absent "$s" "$config" "$print" "$label")"; then
        [ "$how" = finished ] && [ "$state" != "$finished" ] && fail "$label: it finished but $config is $state"
        if still_works "$s" "$label"; then echo "$how/$state"; else echo "$how/broken"; fi
    else
        echo "$how/broken"
    fi
}

# kivo-cli killed (kill), or the server stopped at once (stop), DELAY seconds into COMMAND
# on a store of its own.
crash() { # kill|stop command i delay
    local way="$1" cmd="$2" i="$3" delay="$4" s how label
    local template args config print finished source
    about "$cmd"
    if [ "$way" = kill ]; then
        s="$cmd$i"
        label="$cmd kill $i (${delay}s)"
        store_new "$s" "$template"
        how="$(run_and kill "$delay" kivo "$s" "${args[@]}")"
        settle "$s"
    else
        s="s$cmd$i"
        label="server stop $i during the $cmd (${delay}s)"
        store_new "$s" "$template" file_copy
        how="$(kivo_timeout=120 run_and stop "$delay" kivo "$s" "${args[@]}")"
    fi
    judge "$s" "$how" "$label"
    store_drop "$s"
}

# ---------------------------------------------------------------------------------------
# The files alone: export, the first start, modid and the upgrade

if [ "$backend" = files ]; then
    kivo full export Big "$work/complete.class" >/dev/null || exit 1
    kivo full export Other "$work/earlier.class" >/dev/null || exit 1
    cmp -s "$work/complete.class" "$work/earlier.class" && { echo "the two exports are the same" >&2; exit 1; }

    # The stores of Other and Huge as the first version of the program made them: its own
    # statements (tests/fixtures), the same rows.
    fixtures="$(cd "$here/../fixtures" && pwd)"
    old="$work/old"
    mkdir -p "$old"
    cp "$work/huge/kivo.ini" "$old/"
    sqlite "$old/kivo_dat.mdb" <"$fixtures/kivo_dat_v1.sql" || exit 1
    sqlite "$old/kivo_ref.mdb" <"$fixtures/kivo_ref_v1.sql" || exit 1
    sqlite "$old/kivo_dat.mdb" "pragma journal_mode = wal; attach '$work/huge/kivo_dat.mdb' as h;
        insert into package (id, package_name) select id, package_name from h.package;
        insert into classdef (id, package_name, $cols) select id, package_name, $cols from h.classdef" \
        >/dev/null || exit 1
    sqlite "$old/kivo_ref.mdb" "pragma journal_mode = wal; attach '$work/huge/kivo_ref.mdb' as h;
        insert into weapon select * from h.weapon; insert into grenade select * from h.grenade;
        insert into item select * from h.item; insert into special select * from h.special" \
        >/dev/null || exit 1
    [ "$(sqlite "$old/kivo_dat.mdb" "pragma user_version")" = 0 ] || { echo "the old store has a version" >&2; exit 1; }

    # Every export reads the same store; each writes over its own earlier file.
    run_export() { kivo full export Big "$work/$1/out.class"; }
    kill_export() { # i delay
        local f="$work/export$1.class" how state
        cp "$work/earlier.class" "$f"
        how="$(run_and kill "$2" kivo full export Big "$f")"
        if cmp -s "$f" "$work/earlier.class"; then
            state=earlier
        elif cmp -s "$f" "$work/complete.class"; then
            state=complete
        else
            state=mixed
            fail "export kill $1 ($2s): the file is neither the earlier one nor the complete one ($(stat -c %s "$f") bytes)"
        fi
        [ "$how" = finished ] && [ "$state" != complete ] && fail "export kill $1: it finished but the file is $state"
        echo "$how/$state"
        rm -f "$f" "$f".*
    }

    # The first start creates both stores: each appears whole or not at all, and the next
    # start finds or creates it.
    kill_create() {
        local s="create$1" how state=none out f r
        local d="$work/$s"
        store_new "$s"
        how="$(run_and kill "$2" kivo "$s" list)"
        for f in kivo_dat.mdb kivo_ref.mdb; do
            if [ -e "$d/$f" ]; then
                state=some
                r="$(sqlite "$d/$f" "pragma integrity_check")"
                [ "$r" = ok ] || fail "create kill $1 ($2s): $f is not whole: $r"
            fi
        done
        [ -e "$d/kivo_dat.mdb" ] && [ -e "$d/kivo_ref.mdb" ] && state=both
        out="$(kivo "$s" list 2>&1)" || fail "create kill $1: the next start failed: $out"
        [ "$(sqlite "$d/kivo_ref.mdb" "select count(*) from weapon")" -gt 0 ] 2>/dev/null ||
            fail "create kill $1: the reference store has no default rows"
        echo "$how/$state"
        store_drop "$s"
    }

    kill_modid() {
        local s="modid$1" how state ini
        store_new "$s" base
        how="$(run_and kill "$2" kivo "$s" modid new-id)"
        ini="$(cat "$work/$s/kivo.ini")"
        case "$ini" in
        $'"old-id"\r') state=old ;;
        $'"new-id"\r') state=new ;;
        *) state=mixed; fail "modid kill $1 ($2s): kivo.ini holds '$ini'" ;;
        esac
        echo "$how/$state"
        store_drop "$s"
    }

    # A store of the first version opened by this program (with a list) is the old store or
    # the upgraded one, every row as it was either way; a copy kept beside it is whole.
    old_columns() { # table -> its columns in the first version
        sqlite "$old/$(store_of "$1")" "select group_concat(name, ', ') from pragma_table_info('$1')"
    }
    store_of() { case "$1" in package | classdef) echo kivo_dat.mdb ;; *) echo kivo_ref.mdb ;; esac; }
    same_rows() { # db-with-the-rows table label
        local c d
        c="$(old_columns "$2")"
        d="$(sqlite "$1" "attach '$old/$(store_of "$2")' as o;
                select (select count(*) from (select $c from main.$2 except select $c from o.$2))
                     + (select count(*) from (select $c from o.$2 except select $c from main.$2))")"
        [ "$d" = 0 ] || { fail "$3: $d rows of $2 differ from the store before the upgrade"; return 1; }
    }
    kill_upgrade() {
        local s="upgrade$1" how state="" f v t r
        local d="$work/$s"
        store_new "$s" old
        how="$(run_and kill "$2" kivo "$s" list)"
        for f in kivo_dat.mdb kivo_ref.mdb; do
            r="$(sqlite "$d/$f" "pragma integrity_check")"
            [ "$r" = ok ] || { fail "upgrade kill $1 ($2s): $f is not whole: $r"; echo "$how/broken"; return; }
            v="$(sqlite "$d/$f" "pragma user_version")"
            case "$v" in 0) state="${state}old," ;; *) state="${state}v$v," ;; esac
            if [ -e "$d/$f.v1.bak" ]; then
                r="$(sqlite "$d/$f.v1.bak" "pragma integrity_check")"
                [ "$r" = ok ] || fail "upgrade kill $1 ($2s): the copy of $f is not whole: $r"
                for t in $(sqlite "$d/$f.v1.bak" "select name from sqlite_master where type = 'table' and name <> 'sqlite_sequence'"); do
                    same_rows "$d/$f.v1.bak" "$t" "upgrade kill $1, the copy of $f"
                done
            fi
        done
        for t in package classdef weapon grenade item special; do
            same_rows "$d/$(store_of "$t")" "$t" "upgrade kill $1 ($2s)" || { echo "$how/broken"; return; }
        done
        check_store "$s" "upgrade kill $1 ($2s)" || { echo "$how/broken"; return; }
        [ "$how" = finished ] && [ "$state" = "old,old," ] && fail "upgrade kill $1: it finished but the stores are old"
        still_works "$s" "upgrade kill $1" && echo "$how/${state%,}"
        store_drop "$s"
    }

    # A first start killed between making its lock and writing its name into it leaves an
    # empty lock file; the next start must take it over rather than wait for ever.
    d="$work/stale-lock"
    mkdir -p "$d"
    : >"$d/kivo_dat.mdb.lock"
    : >"$d/kivo_ref.mdb.lock"
    if ! out="$(timeout 20 "$cli" --data-dir "$d" list 2>&1)"; then
        fail "a start after an empty lock left by a killed start failed: $out"
    elif [ -e "$d/kivo_dat.mdb.lock" ] || [ -e "$d/kivo_ref.mdb.lock" ] ||
        [ "$(sqlite "$d/kivo_ref.mdb" "select count(*) from weapon")" = 0 ]; then
        fail "a start after an empty lock did not create whole stores and clear the locks"
    fi
    rm -rf "$d"
fi

# ---------------------------------------------------------------------------------------

start=$(date +%s)
for cmd in import copy delete; do
    about "$cmd"
    duration="$(measure "$template" kivo "${args[@]}")"
    campaign "$cmd" "$kills" "$jobs" "$duration" crash kill "$cmd"
done
if [ "$backend" = files ]; then
    duration="$(measure "" run_export)"
    campaign export "$kills" "$jobs" "$duration" kill_export
    duration="$(measure "" kivo list)"
    campaign create "$kills" "$jobs" "$duration" kill_create
    duration="$(measure base kivo modid new-id)"
    campaign modid "$kills" "$jobs" "$duration" kill_modid
    duration="$(measure old kivo list)"
    campaign upgrade "$kills" "$jobs" "$duration" kill_upgrade
else
    # One server: one stop at a time, each timed against a command running alone.
    for cmd in import copy; do
        about "$cmd"
        duration="$(jobs=1 measure "$template" kivo "${args[@]}")"
        campaign "server stop during the $cmd" "$stops" 1 "$duration" crash stop "$cmd"
    done
fi
echo "took $(($(date +%s) - start))s"

if [ -s "$failures" ]; then
    echo "$(wc -l <"$failures") failures" >&2
    exit 1
fi
echo "every kill left the stores and files whole"
