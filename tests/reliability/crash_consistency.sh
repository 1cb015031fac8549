#!/usr/bin/env bash
# Crash consistency: kills kivo-cli with SIGKILL at spread moments of its run and checks
# what it leaves behind.
#   import, copy, delete  the store passes integrity_check, every configuration is whole or
#                         absent, no class row lacks its configuration, the other
#                         configurations are untouched, and the next command works
#   export                the target is the earlier file or the whole new one
#   first start, modid    a store appears whole or not at all; kivo.ini is the old or new one
#   upgrade               a store of the first version opened by this one is the old store or
#                         the upgraded one, every row kept either way; a copy kept beside it
#                         is whole
#
#   crash_consistency.sh [KILLS]        (KILLS per command, default 100)
# Needs KIVO_CLI (the kivo-cli to test) and sqlite3. KIVO_CRASH_JOBS sets how many kills
# run side by side (default 8).
set -uo pipefail

kills="${1:-100}"
jobs="${KIVO_CRASH_JOBS:-8}"
cli="${KIVO_CLI:?set KIVO_CLI to the kivo-cli to test}"
command -v sqlite3 >/dev/null || { echo "sqlite3 is missing (scripts/install-deps)" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/kivo-crash.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures="$work/failures"
: >"$failures"

fail() { echo "FAIL: $*" | tee -a "$failures" >&2; }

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

# The reference stores are read by every check side by side, and the first reader of a store
# sets up its shared memory under a brief lock: wait for it rather than fail.
q() { sqlite3 -batch -noheader -cmd ".timeout 10000" "$@"; }

# Columns of a class apart from its key and its configuration (set once the stores exist).
cols=""

# Store invariants that hold after every kill, whatever the command was.
check_store() { # dir label
    local db="$1/kivo_dat.mdb" label="$2" r
    r="$(q "$db" "pragma integrity_check")"
    [ "$r" = ok ] || { fail "$label: integrity_check says: $r"; return 1; }
    r="$(q "$db" "pragma foreign_key_check")"
    [ -z "$r" ] || { fail "$label: foreign_key_check reports: $r"; return 1; }
    r="$(q "$db" "select count(*) from classdef c where not exists
                  (select 1 from package p where p.package_name = c.package_name)")"
    [ "$r" = 0 ] || { fail "$label: $r class rows belong to no configuration"; return 1; }
    return 0
}

# Rows of configuration NAME of db A that configuration NAME2 of db B lacks, both ways.
differ() { # dbA nameA dbB nameB
    q "$1" "attach '$3' as b;
            select (select count(*) from (select $cols from main.classdef where package_name = '$2'
                                          except
                                          select $cols from b.classdef where package_name = '$4'))
                 + (select count(*) from (select $cols from b.classdef where package_name = '$4'
                                          except
                                          select $cols from main.classdef where package_name = '$2'))"
}

count_of() { q "$1/kivo_dat.mdb" "select count(*) from classdef where package_name = '$2'"; }
has_config() { q "$1/kivo_dat.mdb" "select count(*) from package where package_name = '$2'"; }

# A configuration is whole (every row as in the reference) or absent (no row at all).
whole_or_absent() { # dir name refdb refname label -> prints "whole" or "absent"
    local dir="$1" name="$2" ref="$3" refname="$4" label="$5" p n d
    p="$(has_config "$dir" "$name")"
    n="$(count_of "$dir" "$name")"
    if [ "$p" = 0 ]; then
        [ "$n" = 0 ] || { fail "$label: '$name' is gone but $n of its classes remain"; return 1; }
        echo absent
        return 0
    fi
    d="$(differ "$dir/kivo_dat.mdb" "$name" "$ref" "$refname")"
    [ "$d" = 0 ] || { fail "$label: '$name' holds $n classes, $d rows differ from the whole"; return 1; }
    echo whole
}

# The store still takes commands after the crash: a list and a small write.
still_works() { # dir label
    local out
    out="$("$cli" --data-dir "$1" list 2>&1)" || { fail "$2: list after the crash failed: $out"; return 1; }
    out="$("$cli" --data-dir "$1" copy Other Probe 2>&1)" || { fail "$2: a copy after the crash failed: $out"; return 1; }
    [ "$(count_of "$1" Probe)" = 3 ] || { fail "$2: the copy after the crash is not whole"; return 1; }
}

# Runs the command, kills it after DELAY seconds, and reports "killed" or "finished".
run_and_kill() { # delay command...
    local delay="$1" err
    shift
    err="$(mktemp "$work/err.XXXXXX")"
    "$@" >/dev/null 2>"$err" &
    local pid=$!
    sleep "$delay"
    # A child that has ended stays a zombie until it is waited for, so the kill itself
    # succeeds either way; the exit status tells which it was.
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
measure() { # prepare-fn command-fn
    local i t0 t1
    for i in $(seq "$jobs"); do
        (
            d="$work/measure$i"
            rm -rf "$d"
            mkdir -p "$d"
            "$1" "$d"
            t0=$(date +%s%N)
            "$2" "$d" >/dev/null 2>&1
            t1=$(date +%s%N)
            echo $(((t1 - t0) / 1000))
            rm -rf "$d"
        ) &
    done | sort -n | awk '{ a[NR] = $1 } END { printf "%.4f\n", a[int((NR + 1) / 2)] / 1e6 }'
    wait
}

# Runs KILLS kills of one scenario, `jobs` at a time, the i-th after i/KILLS of 1.3 times
# the measured duration, and counts the outcomes.
campaign() { # name duration one-kill-fn
    local name="$1" duration="$2" fn="$3" i delay
    local results="$work/results-$name"
    : >"$results"
    for i in $(seq 0 $((kills - 1))); do
        delay="$(awk -v i="$i" -v k="$kills" -v d="$duration" 'BEGIN { printf "%.4f", i / k * d * 1.3 }')"
        "$fn" "$i" "$delay" >>"$results" &
        while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
    done
    wait
    echo "$name: $kills kills over $(awk -v d="$duration" 'BEGIN { printf "%.3f", d * 1.3 }')s:" \
        "$(sort "$results" | uniq -c | awk '{ printf "%s%s %s", sep, $1, $2; sep = ", " }')"
    [ "$(wc -l <"$results")" = "$kills" ] || fail "$name: only $(wc -l <"$results") of $kills kills reported"
}

# ---------------------------------------------------------------------------------------
# The stores

import_n=20000  # the import a user makes of a large mod
copy_n=30000    # copy and delete move one statement's worth of rows: the largest a
                # configuration can number (class numbers are 16-bit)
echo "building stores in $work"
make_class_file 3 Other "$work/other.class"
make_class_file "$import_n" Big "$work/big.class"
make_class_file "$copy_n" Huge "$work/huge.class"

base="$work/base"     # Other only
full="$work/full"     # Other and Big (reference of the import)
huge="$work/huge"     # Other and Huge
mkdir -p "$base" "$full" "$huge"
"$cli" --data-dir "$base" import "$work/other.class" Other >/dev/null || { echo "cannot build the store" >&2; exit 1; }
"$cli" --data-dir "$base" modid old-id >/dev/null
cp "$base"/* "$full"/
cp "$base"/* "$huge"/
"$cli" --data-dir "$full" import "$work/big.class" Big >/dev/null || exit 1
"$cli" --data-dir "$huge" import "$work/huge.class" Huge >/dev/null || exit 1
# The store files are copied closed, so a kill starts from a store without a journal.
for d in "$base" "$full" "$huge"; do
    q "$d/kivo_dat.mdb" "pragma wal_checkpoint(truncate)" >/dev/null
    rm -f "$d"/*-wal "$d"/*-shm
    check_store "$d" "reference store $d" || exit 1
done
cols="$(q "$full/kivo_dat.mdb" "select group_concat(name, ', ') from pragma_table_info('classdef')
                                 where name not in ('id', 'package_name')")"
"$cli" --data-dir "$full" export Big "$work/complete.class" >/dev/null || exit 1
"$cli" --data-dir "$full" export Other "$work/earlier.class" >/dev/null || exit 1
cmp -s "$work/complete.class" "$work/earlier.class" && { echo "the two exports are the same" >&2; exit 1; }

# The stores of Other and Huge as the first version of the program made them: its own
# statements (tests/fixtures), the same rows.
fixtures="$(cd "$(dirname "$0")/../fixtures" && pwd)"
old="$work/old"
mkdir -p "$old"
cp "$huge/kivo.ini" "$old/"
q "$old/kivo_dat.mdb" <"$fixtures/kivo_dat_v1.sql" || exit 1
q "$old/kivo_ref.mdb" <"$fixtures/kivo_ref_v1.sql" || exit 1
q "$old/kivo_dat.mdb" "pragma journal_mode = wal; attach '$huge/kivo_dat.mdb' as h;
    insert into package (id, package_name) select id, package_name from h.package;
    insert into classdef (id, package_name, $cols) select id, package_name, $cols from h.classdef" \
    >/dev/null || exit 1
q "$old/kivo_ref.mdb" "pragma journal_mode = wal; attach '$huge/kivo_ref.mdb' as h;
    insert into weapon select * from h.weapon; insert into grenade select * from h.grenade;
    insert into item select * from h.item; insert into special select * from h.special" \
    >/dev/null || exit 1
[ "$(q "$old/kivo_dat.mdb" "pragma user_version")" = 0 ] || { echo "the old store has a version" >&2; exit 1; }

fresh() { # from to
    mkdir -p "$2"
    cp "$1"/kivo_dat.mdb "$1"/kivo_ref.mdb "$1"/kivo.ini "$2"/
}

other_intact() { # dir label
    local d
    d="$(differ "$1/kivo_dat.mdb" Other "$base/kivo_dat.mdb" Other)"
    if [ "$d" != 0 ] || [ "$(count_of "$1" Other)" != 3 ]; then
        fail "$2: configuration Other was changed"
        return 1
    fi
}

# ---------------------------------------------------------------------------------------
# One kill of each command

kill_import() { # i delay
    local d="$work/import$1" how state
    fresh "$base" "$d"
    how="$(run_and_kill "$2" "$cli" --data-dir "$d" import "$work/big.class" Big)"
    if check_store "$d" "import kill $1 ($2s)" && other_intact "$d" "import kill $1" &&
        state="$(whole_or_absent "$d" Big "$full/kivo_dat.mdb" Big "import kill $1 ($2s)")"; then
        [ "$how" = finished ] && [ "$state" != whole ] && fail "import kill $1: it finished but Big is $state"
        still_works "$d" "import kill $1" && echo "$how/$state"
    else
        echo "$how/broken"
    fi
    rm -rf "$d"
}

kill_copy() {
    local d="$work/copy$1" how state
    fresh "$huge" "$d"
    how="$(run_and_kill "$2" "$cli" --data-dir "$d" copy Huge Copy)"
    if check_store "$d" "copy kill $1 ($2s)" && other_intact "$d" "copy kill $1" &&
        [ "$(whole_or_absent "$d" Huge "$huge/kivo_dat.mdb" Huge "copy kill $1")" = whole ] &&
        state="$(whole_or_absent "$d" Copy "$huge/kivo_dat.mdb" Huge "copy kill $1 ($2s)")"; then
        [ "$how" = finished ] && [ "$state" != whole ] && fail "copy kill $1: it finished but Copy is $state"
        still_works "$d" "copy kill $1" && echo "$how/$state"
    else
        echo "$how/broken"
    fi
    rm -rf "$d"
}

kill_delete() {
    local d="$work/delete$1" how state
    fresh "$huge" "$d"
    how="$(run_and_kill "$2" "$cli" --data-dir "$d" delete Huge)"
    if check_store "$d" "delete kill $1 ($2s)" && other_intact "$d" "delete kill $1" &&
        state="$(whole_or_absent "$d" Huge "$huge/kivo_dat.mdb" Huge "delete kill $1 ($2s)")"; then
        [ "$how" = finished ] && [ "$state" != absent ] && fail "delete kill $1: it finished but Huge is $state"
        still_works "$d" "delete kill $1" && echo "$how/$state"
    else
        echo "$how/broken"
    fi
    rm -rf "$d"
}

# Every export reads the same store; each writes over its own earlier file.
kill_export() {
    local f="$work/export$1.class" how state
    cp "$work/earlier.class" "$f"
    how="$(run_and_kill "$2" "$cli" --data-dir "$full" export Big "$f")"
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

# The first start creates both stores: each appears whole or not at all, and the next start
# finds or creates it.
kill_create() {
    local d="$work/create$1" how state=none out
    mkdir -p "$d"
    how="$(run_and_kill "$2" "$cli" --data-dir "$d" list)"
    for f in kivo_dat.mdb kivo_ref.mdb; do
        if [ -e "$d/$f" ]; then
            state=some
            r="$(q "$d/$f" "pragma integrity_check")"
            [ "$r" = ok ] || fail "create kill $1 ($2s): $f is not whole: $r"
        fi
    done
    [ -e "$d/kivo_dat.mdb" ] && [ -e "$d/kivo_ref.mdb" ] && state=both
    out="$("$cli" --data-dir "$d" list 2>&1)" || fail "create kill $1: the next start failed: $out"
    [ "$(q "$d/kivo_ref.mdb" "select count(*) from weapon")" -gt 0 ] 2>/dev/null ||
        fail "create kill $1: the reference store has no default rows"
    echo "$how/$state"
    rm -rf "$d"
}

kill_modid() {
    local d="$work/modid$1" how state ini
    fresh "$base" "$d"
    how="$(run_and_kill "$2" "$cli" --data-dir "$d" modid new-id)"
    ini="$(cat "$d/kivo.ini")"
    case "$ini" in
    $'"old-id"\r') state=old ;;
    $'"new-id"\r') state=new ;;
    *) state=mixed; fail "modid kill $1 ($2s): kivo.ini holds '$ini'" ;;
    esac
    echo "$how/$state"
    rm -rf "$d"
}

# ---------------------------------------------------------------------------------------

# A store of the first version opened by this program (with a list) is the old store or the
# upgraded one, every row as it was either way; a copy kept beside it is whole.
old_columns() { # table -> its columns in the first version
    q "$old/$(store_of "$1")" "select group_concat(name, ', ') from pragma_table_info('$1')"
}
store_of() { case "$1" in package | classdef) echo kivo_dat.mdb ;; *) echo kivo_ref.mdb ;; esac; }
same_rows() { # db-with-the-rows table label
    local c d
    c="$(old_columns "$2")"
    d="$(q "$1" "attach '$old/$(store_of "$2")' as o;
            select (select count(*) from (select $c from main.$2 except select $c from o.$2))
                 + (select count(*) from (select $c from o.$2 except select $c from main.$2))")"
    [ "$d" = 0 ] || { fail "$3: $d rows of $2 differ from the store before the upgrade"; return 1; }
}
kill_upgrade() {
    local d="$work/upgrade$1" how state="" f v t
    fresh "$old" "$d"
    how="$(run_and_kill "$2" "$cli" --data-dir "$d" list)"
    for f in kivo_dat.mdb kivo_ref.mdb; do
        r="$(q "$d/$f" "pragma integrity_check")"
        [ "$r" = ok ] || { fail "upgrade kill $1 ($2s): $f is not whole: $r"; echo "$how/broken"; return; }
        v="$(q "$d/$f" "pragma user_version")"
        case "$v" in 0) state="${state}old," ;; *) state="${state}v$v," ;; esac
        if [ -e "$d/$f.v1.bak" ]; then
            r="$(q "$d/$f.v1.bak" "pragma integrity_check")"
            [ "$r" = ok ] || fail "upgrade kill $1 ($2s): the copy of $f is not whole: $r"
            for t in $(q "$d/$f.v1.bak" "select name from sqlite_master where type = 'table' and name <> 'sqlite_sequence'"); do
                same_rows "$d/$f.v1.bak" "$t" "upgrade kill $1, the copy of $f"
            done
        fi
    done
    for t in package classdef weapon grenade item special; do
        same_rows "$d/$(store_of "$t")" "$t" "upgrade kill $1 ($2s)" || { echo "$how/broken"; return; }
    done
    check_store "$d" "upgrade kill $1 ($2s)" || { echo "$how/broken"; return; }
    [ "$how" = finished ] && [ "$state" = "old,old," ] && fail "upgrade kill $1: it finished but the stores are old"
    still_works "$d" "upgrade kill $1" && echo "$how/${state%,}"
    rm -rf "$d"
}

prep_base() { fresh "$base" "$1"; }
prep_huge() { fresh "$huge" "$1"; }
prep_none() { :; }
prep_old() { fresh "$old" "$1"; }
run_import() { "$cli" --data-dir "$1" import "$work/big.class" Big; }
run_copy() { "$cli" --data-dir "$1" copy Huge Copy; }
run_delete() { "$cli" --data-dir "$1" delete Huge; }
run_export() { "$cli" --data-dir "$full" export Big "$1/out.class"; }
run_create() { "$cli" --data-dir "$1" list; }
run_modid() { "$cli" --data-dir "$1" modid new-id; }
run_upgrade() { "$cli" --data-dir "$1" list; }

# A first start killed between making its lock and writing its name into it leaves an empty
# lock file; the next start must take it over rather than wait for ever.
d="$work/stale-lock"
mkdir -p "$d"
: >"$d/kivo_dat.mdb.lock"
: >"$d/kivo_ref.mdb.lock"
if ! out="$(timeout 20 "$cli" --data-dir "$d" list 2>&1)"; then
    fail "a start after an empty lock left by a killed start failed: $out"
elif [ -e "$d/kivo_dat.mdb.lock" ] || [ -e "$d/kivo_ref.mdb.lock" ] ||
    [ "$(q "$d/kivo_ref.mdb" "select count(*) from weapon")" = 0 ]; then
    fail "a start after an empty lock did not create whole stores and clear the locks"
fi
rm -rf "$d"

start=$(date +%s)
for c in import:prep_base copy:prep_huge delete:prep_huge export:prep_none create:prep_none \
    modid:prep_base upgrade:prep_old; do
    name="${c%%:*}"
    duration="$(measure "${c#*:}" "run_$name")"
    campaign "$name" "$duration" "kill_$name"
done
echo "took $(($(date +%s) - start))s"

if [ -s "$failures" ]; then
    echo "$(wc -l <"$failures") failures" >&2
    exit 1
fi
echo "every kill left the stores and files whole"
