#!/usr/bin/env bash
# Runs the benchmarks side by side with hyperfine and prints median ratios.
#
#   bench/run.sh [all | import | export | list | copy | delete | memory | windows | start | instructions
#                | overview | charts | chart | diff | lint | show | server | sync | latency | sizes] ...
#
# Environment: KIVO_BENCH_BUILD (build folder, default build-bench), KIVO_BENCH_WORK
# (generated stores and files, default <build>/bench-work), KIVO_BENCH_RUNS (timed runs
# per command, default 5).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${KIVO_BENCH_BUILD:-$repo/build-bench}
work=${KIVO_BENCH_WORK:-$build/bench-work}
runs=${KIVO_BENCH_RUNS:-5}
bin=$build/bin
summary=$work/summary.md

# hyperfine, GNU time and valgrind are needed by the benchmarks only, so they are installed
# here.
ensure_tools() {
  local missing=()
  dpkg-query -W -f='${Status}' hyperfine 2>/dev/null | grep -q 'install ok installed' ||
    missing+=(hyperfine)
  dpkg-query -W -f='${Status}' time 2>/dev/null | grep -q 'install ok installed' ||
    missing+=(time)
  dpkg-query -W -f='${Status}' valgrind 2>/dev/null | grep -q 'install ok installed' ||
    missing+=(valgrind)
  [ ${#missing[@]} -eq 0 ] && return
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
    { $sudo apt-get update -qq && $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"; }
}

build_programs() {
  "$repo/scripts/install-deps"
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DKIVO_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" -j "${KIVO_BENCH_JOBS:-8}" --target kivo-cli kivo-bench-gen kivo-floor-insert \
    kivo-floor-select kivo-floor-copy kivo-floor-chart kivo-bench-windows kivo-bench-overview \
    kivo-bench-charts kivo-bench-latency kivo-delay-proxy kivo-floor-start kivo-bench-export-sql >/dev/null
}

cli() { "$bin/kivo-cli" "$@" >/dev/null; }

# A data directory with empty stores, made by the program itself: the floors write into
# the same tables, constraints and indexes.
new_store() {
  rm -rf "$1"
  mkdir -p "$1"
  cli --data-dir "$1" list
}

# Every row of every class, for comparing what two ways of doing a job stored.
dump_classes() {
  sqlite3 "$1/kivo_dat.mdb" "SELECT package_name, $(columns_from 1) FROM classdef
                             ORDER BY package_name, class_num"
}

columns_from() {
  local cols
  cols=$(head -1 "$work/columns.csv")
  echo "$cols" | cut -d, -f"$(($1 + 1))"- | sed 's/,/, /g'
}

ratios() {
  python3 "$here/ratios.py" "$@" --summary "$summary" || misses=$((misses + 1))
}

hf() {
  hyperfine --style basic --runs "${hf_runs:-$runs}" --warmup "${hf_warmup:-1}" "$@" >"$work/hyperfine.log" 2>&1 ||
    { cat "$work/hyperfine.log"; exit 1; }
}

# Import: 100,000 classes. class_num is a 16-bit column, so one configuration holds at
# most 32,767 classes; the 100,000 go in as 4 files of 25,000 (4 imports), against the
# floor inserting the same 100,000 rows in 4 configurations.
bench_import() {
  local d=$work/import n=25000 c=4 k loop
  rm -rf "$d" && mkdir -p "$d"
  new_store "$d/empty"
  for k in $(seq 1 $c); do
    "$bin/kivo-bench-gen" classfile "$d/plain-$k.class" $n --config $((k - 1))
    "$bin/kivo-bench-gen" classfile "$d/scrambled-$k.class" $n --config $((k - 1)) --scrambled
    "$bin/kivo-bench-gen" csv "$d/classes-$k.csv" "Generated $k" $n --config $((k - 1))
    cat >"$d/import-$k.sql" <<EOF
.bail on
PRAGMA foreign_keys = ON;
.import --csv --schema temp '$d/classes-$k.csv' csv_classes
BEGIN IMMEDIATE;
INSERT INTO package (package_name, package_key) VALUES ('Generated $k', lower('Generated $k'));
INSERT INTO classdef ($(columns_from 0)) SELECT $(columns_from 0) FROM temp.csv_classes;
COMMIT;
EOF
  done
  loop="for k in $(seq -s ' ' 1 $c); do"
  # The goal's floor does what the import must: one process and one transaction for each
  # file of 25,000 classes. The floor in one process, with and without foreign keys, is
  # shown beside it.
  hf --prepare "rm -rf '$d/s' && cp -r '$d/empty' '$d/s'" --export-json "$work/import.json" \
    -n "floor: insert, 4 processes, no foreign keys" \
    "for k in $(seq -s ' ' 0 $((c - 1))); do '$bin/kivo-floor-insert' '$d/s/kivo_dat.mdb' Generated 1 $n --first \$k --no-foreign-keys; done" \
    -n "floor: insert, 1 process, no foreign keys" \
    "'$bin/kivo-floor-insert' '$d/s/kivo_dat.mdb' Generated $c $n --no-foreign-keys" \
    -n "floor: insert, 1 process" "'$bin/kivo-floor-insert' '$d/s/kivo_dat.mdb' Generated $c $n" \
    -n "kivo-cli import, plain" \
    "$loop '$bin/kivo-cli' --data-dir '$d/s' import '$d'/plain-\$k.class \"Generated \$k\" >/dev/null; done" \
    -n "kivo-cli import, scrambled" \
    "$loop '$bin/kivo-cli' --data-dir '$d/s' import '$d'/scrambled-\$k.class \"Generated \$k\" >/dev/null; done" \
    -n "sqlite3 shell, from CSV" "$loop sqlite3 '$d/s/kivo_dat.mdb' < '$d'/import-\$k.sql; done"
  ratios "$work/import.json" "Import 4 x 25,000 classes" --goal 1.25
  ratios "$work/import.json" "Import, against one floor process" \
    --against "floor: insert, 1 process, no foreign keys" --rows "kivo-cli"

  # The comparison is fair only when every way stores the same rows.
  new_store "$d/a" && "$bin/kivo-floor-insert" "$d/a/kivo_dat.mdb" Generated $c $n
  new_store "$d/b"
  for k in $(seq 1 $c); do cli --data-dir "$d/b" import "$d/scrambled-$k.class" "Generated $k"; done
  cmp -s <(dump_classes "$d/a") <(dump_classes "$d/b") ||
    { echo "import stored other rows than the floor"; exit 1; }
}

# Export: 100,000 classes as 4 configurations of 25,000, as for the import.
bench_export() {
  local d=$work/export n=25000 c=4 k loop names=""
  rm -rf "$d" && mkdir -p "$d/out"
  new_store "$d/s"
  "$bin/kivo-floor-insert" "$d/s/kivo_dat.mdb" Generated $c $n
  for k in $(seq 1 $c); do names="$names 'Generated $k'"; done
  loop="for k in $(seq -s ' ' 1 $c); do"
  hf --export-json "$work/export.json" \
    -n "floor: select (C API)" "'$bin/kivo-floor-select' '$d/s/kivo_dat.mdb' '$d/out'$names" \
    -n "kivo-cli export, plain" \
    "$loop '$bin/kivo-cli' --data-dir '$d/s' export \"Generated \$k\" '$d/out'/plain-\$k.class --plain >/dev/null; done" \
    -n "kivo-cli export, scrambled" \
    "$loop '$bin/kivo-cli' --data-dir '$d/s' export \"Generated \$k\" '$d/out'/scrambled-\$k.class >/dev/null; done" \
    -n "sqlite3 shell, to CSV" \
    "$loop sqlite3 -csv '$d/s/kivo_dat.mdb' \"SELECT * FROM classdef WHERE package_name = 'Generated \$k' ORDER BY class_num\" > '$d/out'/classes-\$k.csv; done"
  ratios "$work/export.json" "Export 4 x 25,000 classes" --goal 1.1

  # The export of a generated store is the generated file, byte for byte.
  for k in $(seq 1 $c); do
    "$bin/kivo-bench-gen" classfile "$d/expected.class" $n --config $((k - 1)) --scrambled
    cmp -s "$d/expected.class" "$d/out/scrambled-$k.class" ||
      { echo "export of Generated $k differs from the generated file"; exit 1; }
  done
}

# kivo-cli's start and the configuration list, on an empty store and on one of 10,000
# configurations (and 20,000 classes): against the start floor (kivo-floor-start: Qt Core
# started, the configuration store opened once and its names printed, with the C API), and
# the list against the sqlite3 shell's select of the same names in the same order. Whole
# processes, output discarded; the contenders' runs alternate in rounds; the peak memory of
# each beside.
bench_list() {
  local d=$work/list k files="" f=$bin/kivo-floor-start
  [ -f "$d/empty/kivo_dat.mdb" ] || new_store "$d/empty"
  if [ ! -f "$d/s/kivo_dat.mdb" ]; then
    new_store "$d/s"
    "$bin/kivo-bench-gen" store "$d/s/kivo_dat.mdb" Config 10000 20000
  fi
  cmp -s <("$f" "$d/s/kivo_dat.mdb") <("$bin/kivo-cli" --data-dir "$d/s" list) ||
    { echo "the start floor printed other names than the list"; exit 1; }
  for k in 1 2 3; do
    hf_runs=$((runs * 10)) hf_warmup=10 hf -N --export-json "$work/list-$k.json" \
      -n "sqlite3 shell, select" \
      "sqlite3 '$d/s/kivo_dat.mdb' 'select package_name from package order by package_name'" \
      -n "floor: Qt Core, the store read once, 10,000 configurations" "$f '$d/s/kivo_dat.mdb'" \
      -n "kivo-cli list, 10,000 configurations" "'$bin/kivo-cli' --data-dir '$d/s' list" \
      -n "floor: Qt Core, the store read once, empty store" "$f '$d/empty/kivo_dat.mdb'" \
      -n "kivo-cli list, empty store" "'$bin/kivo-cli' --data-dir '$d/empty' list"
    files="$files${files:+,}$work/list-$k.json"
  done
  ratios "$files" "List 10,000 configurations" --rows "kivo-cli list, 10,000" --goal 1.5
  ratios "$files" "kivo-cli start, 10,000 configurations" \
    --against "floor: Qt Core, the store read once, 10,000 configurations" --rows "10,000" --goal 1.25
  ratios "$files" "kivo-cli start, empty store" \
    --against "floor: Qt Core, the store read once, empty store" --rows "empty" --goal 1.25
  memory_rows "kivo-cli start and list" \
    "sqlite3 shell, select" "sqlite3 '$d/s/kivo_dat.mdb' 'select package_name from package order by package_name' >/dev/null" \
    "floor, 10,000 configurations" "'$f' '$d/s/kivo_dat.mdb' >/dev/null" \
    "kivo-cli list, 10,000 configurations" "'$bin/kivo-cli' --data-dir '$d/s' list >/dev/null" \
    "floor, empty store" "'$f' '$d/empty/kivo_dat.mdb' >/dev/null" \
    "kivo-cli list, empty store" "'$bin/kivo-cli' --data-dir '$d/empty' list >/dev/null"
  # Neither leaves a file beside the store.
  [ -z "$(ls "$d/s" "$d/empty" | grep -e -wal -e -shm)" ] ||
    { echo "a read of the store left a -wal or -shm file"; exit 1; }
}

# Instructions executed, counted by valgrind: on a machine shared with other work the wall
# clock of the runs above moves by tens of percent, the count does not move at all. Each
# job against its floor, on the data of the runs above (import and export must have run).
count_instructions() { # prints the instructions of the command, in millions
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p' | awk '{ printf "%.1f", $1 / 1e6 }'
}

instructions_row() { # title, command name, millions, reference millions, goal
  local ratio verdict="" goal=${5:-}
  ratio=$(awk -v a="$3" -v b="$4" 'BEGIN { printf "%.2f", a / b }')
  if [ -n "$goal" ]; then
    if awk -v r="$ratio" -v g="$goal" 'BEGIN { exit !(r <= g) }'; then verdict=ok; else
      verdict=MISSED; misses=$((misses + 1)); fi
    goal="<= $goal"
  fi
  printf '  %-44s %10.1f M instructions  ratio %s %s %s\n' "$2" "$3" "$ratio" "$goal" "$verdict"
  echo "| $1 | $2 | $3 M instructions | $ratio | $goal | $verdict | | |" >>"$summary"
}

bench_instructions() {
  local i=$work/import e=$work/export l=$work/list d=$work/instructions k floor floor1 ours
  [ -f "$i/plain-1.class" ] && [ -f "$e/s/kivo_dat.mdb" ] && [ -f "$l/s/kivo_dat.mdb" ] ||
    { echo "instructions: run import, export and list first"; exit 1; }
  rm -rf "$d" && mkdir -p "$d"
  echo
  echo "Instructions (valgrind)"
  cp -r "$i/empty" "$d/a"
  floor=0
  for k in 0 1 2 3; do
    floor=$(awk -v a="$floor" -v b="$(count_instructions "$bin/kivo-floor-insert" \
      "$d/a/kivo_dat.mdb" Generated 1 25000 --first $k --no-foreign-keys)" 'BEGIN { print a + b }')
  done
  cp -r "$i/empty" "$d/b"
  floor1=$(count_instructions "$bin/kivo-floor-insert" "$d/b/kivo_dat.mdb" Generated 4 25000 \
    --no-foreign-keys)
  cp -r "$i/empty" "$d/c"
  ours=0
  for k in 1 2 3 4; do
    ours=$(awk -v a="$ours" -v b="$(count_instructions "$bin/kivo-cli" --data-dir "$d/c" import \
      "$i/scrambled-$k.class" "Generated $k")" 'BEGIN { print a + b }')
  done
  instructions_row "Import 4 x 25,000 classes, instructions" "floor: insert, 4 processes, no foreign keys" "$floor" "$floor"
  instructions_row "Import 4 x 25,000 classes, instructions" "floor: insert, 1 process, no foreign keys" "$floor1" "$floor"
  instructions_row "Import 4 x 25,000 classes, instructions" "kivo-cli import, scrambled" "$ours" "$floor" 1.25
  instructions_row "Import 4 x 25,000 classes, instructions" "(kivo-cli import, against 1 floor process)" "$ours" "$floor1"

  mkdir -p "$d/out"
  floor=$(count_instructions "$bin/kivo-floor-select" "$e/s/kivo_dat.mdb" "$d/out" \
    "Generated 1" "Generated 2" "Generated 3" "Generated 4")
  ours=0
  for k in 1 2 3 4; do
    ours=$(awk -v a="$ours" -v b="$(count_instructions "$bin/kivo-cli" --data-dir "$e/s" export \
      "Generated $k" "$d/out/scrambled-$k.class")" 'BEGIN { print a + b }')
  done
  instructions_row "Export 4 x 25,000 classes, instructions" "floor: select (C API)" "$floor" "$floor"
  instructions_row "Export 4 x 25,000 classes, instructions" "kivo-cli export, scrambled" "$ours" "$floor" 1.1

  floor=$(count_instructions sqlite3 "$l/s/kivo_dat.mdb" \
    "select package_name from package order by package_name")
  ours=$(count_instructions "$bin/kivo-cli" --data-dir "$l/s" list)
  instructions_row "List 10,000 configurations, instructions" "sqlite3 shell, select" "$floor" "$floor"
  instructions_row "List 10,000 configurations, instructions" "kivo-cli list" "$ours" "$floor" 1.5
}

# Copy of a 10,000-class configuration.
bench_copy() {
  local d=$work/copy
  rm -rf "$d" && mkdir -p "$d"
  new_store "$d/empty"
  "$bin/kivo-floor-insert" "$d/empty/kivo_dat.mdb" Generated 1 10000
  cat >"$d/copy.sql" <<EOF
.bail on
PRAGMA foreign_keys = ON;
BEGIN IMMEDIATE;
INSERT INTO package (package_name, package_key) VALUES ('Copy 1', lower('Copy 1'));
INSERT INTO classdef ($(columns_from 0)) SELECT 'Copy 1', $(columns_from 1)
  FROM classdef WHERE package_name = 'Generated 1';
COMMIT;
EOF
  hf --prepare "rm -rf '$d/s' && cp -r '$d/empty' '$d/s'" --export-json "$work/copy.json" \
    -n "floor: insert ... select (C API)" "'$bin/kivo-floor-copy' '$d/s/kivo_dat.mdb' 'Generated 1' 'Copy 1'" \
    -n "kivo-cli copy" "'$bin/kivo-cli' --data-dir '$d/s' copy 'Generated 1' 'Copy 1' >/dev/null" \
    -n "sqlite3 shell" "sqlite3 '$d/s/kivo_dat.mdb' < '$d/copy.sql'"
  ratios "$work/copy.json" "Copy 10,000 classes" --goal 1.5
}

# Import, copy and export of 1,000 and of 32,767 classes (the most a configuration holds), with
# the change journal recording each, against their floors: into an empty store and into one
# that holds 1,000,000 classes over 100 configurations already. The contenders' runs
# alternate in rounds; the peak memory of each beside its floor's.
bench_sizes() {
  local d=$work/sizes n base k imp cpy exp rss frss big=${KIVO_BENCH_BIG_CLASSES:-1000000}
  mkdir -p "$d/out"
  [ -f "$d/empty/kivo_dat.mdb" ] || new_store "$d/empty"
  if [ ! -f "$d/big/kivo_dat.mdb" ]; then
    new_store "$d/big"
    "$bin/kivo-bench-gen" store "$d/big/kivo_dat.mdb" Big 100 "$big"
  fi
  for base in empty big; do
    for n in 1000 32767; do
      [ -f "$d/c-$n.class" ] || "$bin/kivo-bench-gen" classfile "$d/c-$n.class" $n --scrambled
      if [ ! -f "$d/$base-$n/kivo_dat.mdb" ]; then
        rm -rf "$d/$base-$n" && cp -r "$d/$base" "$d/$base-$n"
        "$bin/kivo-floor-insert" "$d/$base-$n/kivo_dat.mdb" Generated 1 $n
      fi
      local fresh="rm -rf '$d/s' && cp -r '$d/$base' '$d/s'"
      local sourced="rm -rf '$d/s' && cp -r '$d/$base-$n' '$d/s'"
      imp="" cpy="" exp=""
      for k in 1 2 3; do
        hf --prepare "$fresh" --export-json "$work/sizes-import-$k.json" \
          -n "floor: insert, no foreign keys" \
          "'$bin/kivo-floor-insert' '$d/s/kivo_dat.mdb' Generated 1 $n --no-foreign-keys" \
          -n "kivo-cli import" \
          "'$bin/kivo-cli' --data-dir '$d/s' import '$d/c-$n.class' 'Generated 1' >/dev/null"
        hf --prepare "$sourced" --export-json "$work/sizes-copy-$k.json" \
          -n "floor: insert ... select (C API)" \
          "'$bin/kivo-floor-copy' '$d/s/kivo_dat.mdb' 'Generated 1' 'Copy 1'" \
          -n "kivo-cli copy" "'$bin/kivo-cli' --data-dir '$d/s' copy 'Generated 1' 'Copy 1' >/dev/null"
        hf -N --export-json "$work/sizes-export-$k.json" \
          -n "floor: select (C API)" \
          "'$bin/kivo-floor-select' '$d/$base-$n/kivo_dat.mdb' '$d/out' 'Generated 1'" \
          -n "kivo-cli export" \
          "'$bin/kivo-cli' --data-dir '$d/$base-$n' export 'Generated 1' '$d/out/c.class'"
        imp="$imp${imp:+,}$(keep_json sizes-import-$k "$base-$n")"
        cpy="$cpy${cpy:+,}$(keep_json sizes-copy-$k "$base-$n")"
        exp="$exp${exp:+,}$(keep_json sizes-export-$k "$base-$n")"
      done
      ratios "$imp" "Import $n classes, the store $base" --goal 1.25
      ratios "$cpy" "Copy $n classes, the store $base" --goal 1.25
      ratios "$exp" "Export $n classes, the store $base" --goal 1.25
      frss=$(max_rss "$fresh" "$bin/kivo-floor-insert" "$d/s/kivo_dat.mdb" Generated 1 $n --no-foreign-keys)
      rss=$(max_rss "$fresh" "$bin/kivo-cli" --data-dir "$d/s" import "$d/c-$n.class" "Generated 1")
      rss_row "Import $n classes, the store $base" "$frss" "$rss"
      frss=$(max_rss "$sourced" "$bin/kivo-floor-copy" "$d/s/kivo_dat.mdb" "Generated 1" "Copy 1")
      rss=$(max_rss "$sourced" "$bin/kivo-cli" --data-dir "$d/s" copy "Generated 1" "Copy 1")
      rss_row "Copy $n classes, the store $base" "$frss" "$rss"
      frss=$(max_rss ":" "$bin/kivo-floor-select" "$d/$base-$n/kivo_dat.mdb" "$d/out" "Generated 1")
      rss=$(max_rss ":" "$bin/kivo-cli" --data-dir "$d/$base-$n" export "Generated 1" "$d/out/c.class")
      rss_row "Export $n classes, the store $base" "$frss" "$rss"
    done
  done
}

# A round's results under a name of their own, so that the next size does not overwrite them.
keep_json() {
  cp "$work/$1.json" "$work/$1-$2.json"
  echo "$work/$1-$2.json"
}

rss_row() { # title, the floor's peak, kivo-cli's peak (KiB)
  awk -v t="$1" -v f="$2" -v o="$3" 'BEGIN {
    printf "| %s, peak memory | floor / kivo-cli | %.1f / %.1f MiB | %.2f | | | | |\n", t, f / 1024, o / 1024, o / f }' |
    tee -a "$summary"
}

# Delete: a configuration of 32,767 classes, the largest there can be, against the sqlite3
# shell deleting the same rows. The program keeps the deleted classes in the store's change
# journal, in the same transaction.
bench_delete() {
  local d=$work/delete
  rm -rf "$d" && mkdir -p "$d"
  new_store "$d/empty"
  "$bin/kivo-floor-insert" "$d/empty/kivo_dat.mdb" Generated 1 32767
  cat >"$d/delete.sql" <<EOF
.bail on
PRAGMA foreign_keys = ON;
BEGIN IMMEDIATE;
DELETE FROM classdef WHERE package_name = 'Generated 1';
DELETE FROM package WHERE package_name = 'Generated 1';
COMMIT;
EOF
  # Other versions of kivo-cli beside it (KIVO_BENCH_DELETE_WITH, paths separated by
  # spaces), each on a store it made itself, which an older program needs.
  local other=() prepare="rm -rf '$d/s' && cp -r '$d/empty' '$d/s'" k=0 p
  for p in ${KIVO_BENCH_DELETE_WITH:-}; do
    k=$((k + 1))
    rm -rf "$d/empty-$k" && mkdir -p "$d/empty-$k"
    "$p" --data-dir "$d/empty-$k" list >/dev/null
    "$bin/kivo-floor-insert" "$d/empty-$k/kivo_dat.mdb" Generated 1 32767
    prepare="$prepare && rm -rf '$d/s-$k' && cp -r '$d/empty-$k' '$d/s-$k'"
    other+=(-n "kivo-cli delete, $p" "'$p' --data-dir '$d/s-$k' delete 'Generated 1' >/dev/null")
  done
  hf --prepare "$prepare" --export-json "$work/delete.json" \
    -n "sqlite3 shell" "sqlite3 '$d/s/kivo_dat.mdb' < '$d/delete.sql'" \
    -n "kivo-cli delete" "'$bin/kivo-cli' --data-dir '$d/s' delete 'Generated 1' >/dev/null" \
    "${other[@]}"
  ratios "$work/delete.json" "Delete 32,767 classes"
}

# The peak memory (max RSS, median of 3) of each contender of a measurement, one line of the
# summary each, against the first: title, then pairs of a name and a command line.
memory_rows() {
  local title=$1 name cmd rss first=""
  shift
  while [ $# -gt 0 ]; do
    name=$1 cmd=$2
    shift 2
    rss=$(max_rss ":" bash -c "$cmd")
    [ -z "$first" ] && first=$rss
    awk -v t="$title" -v n="$name" -v r="$rss" -v f="$first" 'BEGIN {
      printf "  %-44s peak %7.1f MiB  ratio %.2f\n", n, r / 1024, r / f }'
    awk -v t="$title" -v n="$name" -v r="$rss" -v f="$first" 'BEGIN {
      printf "| %s, peak memory | %s | %.1f MiB | %.2f | | | | |\n", t, n, r / 1024, r / f }' >>"$summary"
  done
}

# diff of two configurations of 32,767 classes, the second a copy of the first with one value
# changed in every 64th class: the exported files and the configurations themselves, against
# diff(1) of the same two files. Each exits 1 (the sides differ); the output is discarded.
bench_diff() {
  local d=$work/diff n=32767 k
  if [ ! -f "$d/b.class" ]; then
    rm -rf "$d" && mkdir -p "$d"
    new_store "$d/s"
    "$bin/kivo-bench-gen" store "$d/s/kivo_dat.mdb" Diff 1 $n
    cli --data-dir "$d/s" copy "Diff 1" "Diff 2"
    sqlite3 "$d/s/kivo_dat.mdb" "UPDATE classdef SET max_armor = max_armor % 1000 + 1
                                 WHERE package_name = 'Diff 2' AND class_num % 64 = 0"
    cli --data-dir "$d/s" export "Diff 1" "$d/a.class" --plain
    cli --data-dir "$d/s" export "Diff 2" "$d/b.class" --plain
  fi
  hf -i -N --export-json "$work/diff.json" \
    -n "diff(1) of the exported files" "diff '$d/a.class' '$d/b.class'" \
    -n "kivo-cli diff, files" "'$bin/kivo-cli' --data-dir '$d/s' diff '$d/a.class' '$d/b.class'" \
    -n "kivo-cli diff, configurations" "'$bin/kivo-cli' --data-dir '$d/s' diff 'Diff 1' 'Diff 2'"
  ratios "$work/diff.json" "diff of 32,767 classes a side" --goal 1.25
  memory_rows "diff of 32,767 classes a side" \
    "diff(1) of the exported files" "diff '$d/a.class' '$d/b.class' >/dev/null; true" \
    "kivo-cli diff, files" "'$bin/kivo-cli' --data-dir '$d/s' diff '$d/a.class' '$d/b.class' >/dev/null; true" \
    "kivo-cli diff, configurations" "'$bin/kivo-cli' --data-dir '$d/s' diff 'Diff 1' 'Diff 2' >/dev/null; true"
  # Both ways find the same classes changed.
  k=$("$bin/kivo-cli" --data-dir "$d/s" diff "Diff 1" "Diff 2" | wc -l) || true
  [ "$k" -eq $((n / 64)) ] || { echo "diff found $k differences, not $((n / 64))"; exit 1; }
}

# lint of a configuration of 32,767 classes, some of them given problems a query can find
# (names shared, slots of no enabled weapon or grenade, a limit of zero), against the query of
# bench/lint.sql through the sqlite3 shell, which prints the same lines.
bench_lint() {
  local d=$work/lint n=32767
  if [ ! -f "$d/lint.sql" ]; then
    rm -rf "$d" && mkdir -p "$d"
    new_store "$d/s"
    "$bin/kivo-bench-gen" store "$d/s/kivo_dat.mdb" Lint 1 $n
    sqlite3 "$d/s/kivo_dat.mdb" "
      UPDATE classdef SET class_name = 'Shared ' || (class_num % 7) WHERE class_num % 997 = 0;
      UPDATE classdef SET w3 = 999 WHERE class_num % 301 = 0;
      UPDATE classdef SET g2 = 77 WHERE class_num % 503 = 0;
      UPDATE classdef SET max_speed = 0 WHERE class_num % 211 = 0;"
    sed -e "s|@CONFIG@|Lint 1|" -e "s|@REF@|$d/s/kivo_ref.mdb|" "$here/lint.sql" >"$d/lint.sql"
  fi
  "$bin/kivo-cli" --data-dir "$d/s" lint "Lint 1" >"$d/kivo.txt" || true
  sqlite3 "$d/s/kivo_dat.mdb" <"$d/lint.sql" >"$d/sql.txt"
  cmp -s "$d/kivo.txt" "$d/sql.txt" || { echo "lint and the query found other problems"; exit 1; }
  hf -i -N --export-json "$work/lint.json" \
    -n "sqlite3 shell, the query of lint.sql" "sqlite3 '$d/s/kivo_dat.mdb' -init /dev/null -cmd '.read $d/lint.sql' .quit" \
    -n "kivo-cli lint" "'$bin/kivo-cli' --data-dir '$d/s' lint 'Lint 1'"
  ratios "$work/lint.json" "lint of 32,767 classes" --goal 1.25
  memory_rows "lint of 32,767 classes" \
    "sqlite3 shell, the query of lint.sql" "sqlite3 '$d/s/kivo_dat.mdb' <'$d/lint.sql' >/dev/null" \
    "kivo-cli lint" "'$bin/kivo-cli' --data-dir '$d/s' lint 'Lint 1' >/dev/null; true"
}

# show of a scrambled class file of 32,767 classes into a file, against tr(1) mapping the same
# bytes back (the scrambled range 160-255 to 32-127), which writes the same file.
bench_show() {
  local d=$work/show n=32767
  mkdir -p "$d"
  [ -f "$d/scrambled.class" ] || "$bin/kivo-bench-gen" classfile "$d/scrambled.class" $n --scrambled
  "$bin/kivo-cli" show "$d/scrambled.class" >"$d/kivo.txt"
  tr '\240-\377' '\040-\177' <"$d/scrambled.class" >"$d/tr.txt"
  cmp -s "$d/kivo.txt" "$d/tr.txt" || { echo "show and tr wrote other bytes"; exit 1; }
  local k files=""
  for k in 1 2 3; do
    hf_runs=$((runs * 4)) hf --export-json "$work/show-$k.json" \
      -n "tr, the scrambled range back" "tr '\\240-\\377' '\\040-\\177' <'$d/scrambled.class' >'$d/tr.txt'" \
      -n "kivo-cli show" "'$bin/kivo-cli' show '$d/scrambled.class' >'$d/kivo.txt'"
    files="$files${files:+,}$work/show-$k.json"
  done
  ratios "$files" "show of 32,767 classes" --goal 1.5
  memory_rows "show of 32,767 classes" \
    "tr, the scrambled range back" "tr '\\240-\\377' '\\040-\\177' <'$d/scrambled.class' >'$d/tr.txt'" \
    "kivo-cli show" "'$bin/kivo-cli' show '$d/scrambled.class' >'$d/kivo.txt'"
}

# Peak memory (max RSS) of one import and one export: 1,000 classes against the largest
# files. A configuration holds at most 32,767 classes, so 100,000 classes are 4 processes
# of 25,000 each, and each process's peak is what counts.
max_rss() { # median of 3 runs, in KiB; $1 is a command run before each (a fresh store)
  local prepare=$1 r out=()
  shift
  for r in 1 2 3; do
    eval "$prepare"
    out+=("$(/usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1)")
  done
  printf '%s\n' "${out[@]}" | sort -n | sed -n 2p
}

bench_memory() {
  local d=$work/memory n sizes=(1000 25000 32767) rss small="" large="" line
  rm -rf "$d" && mkdir -p "$d"
  new_store "$d/empty"
  new_store "$d/export"
  echo
  echo "Peak memory (max RSS, median of 3)"
  for what in import export; do
    small="" large=""
    for n in "${sizes[@]}"; do
      if [ $what = import ]; then
        "$bin/kivo-bench-gen" classfile "$d/c-$n.class" "$n" --scrambled
        rss=$(max_rss "rm -rf '$d/s' && cp -r '$d/empty' '$d/s'" \
          "$bin/kivo-cli" --data-dir "$d/s" import "$d/c-$n.class" "Memory $n")
      else
        "$bin/kivo-bench-gen" store "$d/export/kivo_dat.mdb" "Memory $n" 1 "$n"
        rss=$(max_rss ":" "$bin/kivo-cli" --data-dir "$d/export" export "Memory $n 1" "$d/out.class")
      fi
      printf '  kivo-cli %s of %6d classes: %7.1f MiB\n' $what "$n" "$(awk "BEGIN { print $rss / 1024 }")"
      [ -z "$small" ] && small=$rss
      large=$rss
    done
    line=$(awk -v s="$small" -v l="$large" -v w="$what" 'BEGIN {
      printf "| Peak memory, %s | 1,000 vs 32,767 classes | %.1f / %.1f MiB | %+.1f MiB | <= +10 MiB |", w, s / 1024, l / 1024, (l - s) / 1024 }')
    if [ $((large - small)) -le 10240 ]; then line="$line ok | | |"; else line="$line MISSED | | |"; misses=$((misses + 1)); fi
    echo "$line" >>"$summary"
  done
}

# The windows on a store of 10,000 configurations and 200,000 classes, the class editor
# on one of 5,000 classes: whole processes, from start to the first paint. Each window is
# judged against its floor, its own controls built and laid out with Qt alone (no store, no
# bindings, no handlers); the bare QMainWindow, and the same with a menu and a line of text
# (which loads the fonts as every window with text does), are shown for reference. The same
# windows on a store with one class of one configuration tell the store's size from the
# window's own cost. The class editor's moves run on a configuration of 32,767 classes,
# the most one can hold, beside their floor: the same classes shown in the Qt-alone controls.
bench_windows() {
  local d=$work/windows w=$bin/kivo-bench-windows
  if [ ! -f "$d/s/kivo_dat.mdb" ]; then
    new_store "$d/s"
    "$bin/kivo-bench-gen" store "$d/s/kivo_dat.mdb" Editor 1 5000
    "$bin/kivo-bench-gen" store "$d/s/kivo_dat.mdb" Config 9999 195000
  fi
  if [ ! -f "$d/moves/kivo_dat.mdb" ]; then
    new_store "$d/moves"
    "$bin/kivo-bench-gen" store "$d/moves/kivo_dat.mdb" Editor 1 32767
  fi
  new_store "$d/small"
  "$bin/kivo-bench-gen" store "$d/small/kivo_dat.mdb" Editor 1 1
  hf_runs=$((runs * 10)) hf -N --export-json "$work/windows.json" \
    -n "bare QMainWindow" "$w show bare" \
    -n "bare QMainWindow with text" "$w show bare-text" \
    -n "class editor's controls, Qt alone" "$w show bare-form" \
    -n "main window's controls, Qt alone" "$w show bare-config" \
    -n "kivo frmConfig, 10,000 configs" "$w show config --data-dir $d/s" \
    -n "kivo frmClasses, 5,000 classes" "$w show classes --data-dir $d/s --config 'Editor 1'" \
    -n "(frmConfig, 1 config)" "$w show config --data-dir $d/small" \
    -n "(frmClasses, 1 class)" "$w show classes --data-dir $d/small --config 'Editor 1'"
  ratios "$work/windows.json" "Window shown (process)"
  ratios "$work/windows.json" "Window shown, against its controls" \
    --against "class editor's controls, Qt alone" --rows frmClasses --goal 1.25
  ratios "$work/windows.json" "Window shown, against its controls" \
    --against "main window's controls, Qt alone" --rows frmConfig --goal 1.25
  echo
  "$w" warm --data-dir "$d/s" --config 'Editor 1' | sed 's/^/  /'
  local moves floor
  moves=$("$w" moves --data-dir "$d/moves" --config 'Editor 1' --count 1000)
  floor=$("$w" repaints --data-dir "$d/moves" --config 'Editor 1' --count 1000)
  echo "  $moves"
  echo "  $floor"
  local whole alone shown verdict=ok
  whole=$(echo "$moves" | sed -n 's/.*moves [0-9]*  median \([0-9.]*\) ms.*/\1/p')
  alone=$(echo "$moves" | sed -n 's/.*the move alone: median \([0-9.]*\) ms.*/\1/p')
  shown=$(echo "$floor" | sed -n 's/.*median \([0-9.]*\) ms.*/\1/p')
  if ! awk "BEGIN { exit !($alone < 1) }"; then verdict=MISSED; misses=$((misses + 1)); fi
  {
    echo "| Class editor, next class | Qt alone: the same classes shown and repainted | $shown ms | 1.00 | | | | |"
    echo "| Class editor, next class | dbClassDef moveNext and repaint, 32,767 classes | $whole ms | $(awk "BEGIN { printf \"%.2f\", $whole / $shown }") | | | | |"
    echo "| Class editor, next class | the move alone (store, read, show) | $alone ms | | < 1 ms | $verdict | | |"
  } >>"$summary"
}

# The class overview on one configuration of 32,767 classes, the most one can hold: its first
# screen, against the floor of a bare QTableView over a QSqlQueryModel of the same rows and
# columns that fetches them as the view needs them; every class read (the table and its
# problems, from one read), against the same view shown once every row is fetched; once every
# class is read, a sort by a number column and a scroll to the last row; the peak memory of
# each beside its floor's. The contenders' runs alternate in rounds.
bench_overview() {
  local d=$work/overview o=$bin/kivo-bench-overview ops median what verdict floor_rss rss k files="" allfiles=""
  if [ ! -f "$d/s/kivo_dat.mdb" ]; then
    new_store "$d/s"
    "$bin/kivo-bench-gen" store "$d/s/kivo_dat.mdb" Overview 1 32767
  fi
  for k in 1 2 3; do
    hf_runs=$((runs * 3)) hf -N --export-json "$work/overview-$k.json" \
      -n "floor: QTableView on QSqlQueryModel" "$o show floor --data-dir $d/s --config 'Overview 1'" \
      -n "kivo frmOverview, 32,767 classes" "$o show overview --data-dir $d/s --config 'Overview 1'"
    hf_runs=$runs hf -N --export-json "$work/overview-all-$k.json" \
      -n "floor: QTableView, every row fetched first" "$o show floor-all --data-dir $d/s --config 'Overview 1'" \
      -n "kivo frmOverview, every class read" "$o loaded overview --data-dir $d/s --config 'Overview 1'"
    files="$files${files:+,}$work/overview-$k.json"
    allfiles="$allfiles${allfiles:+,}$work/overview-all-$k.json"
  done
  ratios "$files" "Overview, first screen (process)" --goal 1.25
  ratios "$allfiles" "Overview, every class read (process)" --goal 1.25
  echo
  ops=$("$o" ops --data-dir "$d/s" --config 'Overview 1' --count 20)
  echo "  $ops"
  for what in sort scroll; do
    median=$(echo "$ops" | sed -n "s/.*$what median \([0-9.]*\) ms.*/\1/p")
    verdict=ok
    if ! awk "BEGIN { exit !($median < 100) }"; then verdict=MISSED; misses=$((misses + 1)); fi
    case $what in
    sort) echo "| Overview, sort | by Max Health, 20 times, each way in turn | $median ms | | < 100 ms | $verdict | | |" >>"$summary" ;;
    scroll) echo "| Overview, scroll | to the last row and back, 20 times | $median ms | | < 100 ms | $verdict | | |" >>"$summary" ;;
    esac
  done
  local fshown oshown
  fshown=$(max_rss ":" "$o" show floor --data-dir "$d/s" --config "Overview 1")
  oshown=$(max_rss ":" "$o" show overview --data-dir "$d/s" --config "Overview 1")
  floor_rss=$(max_rss ":" "$o" show floor-all --data-dir "$d/s" --config "Overview 1")
  rss=$(max_rss ":" "$o" loaded overview --data-dir "$d/s" --config "Overview 1")
  printf '  peak memory: first screen floor %.1f, overview %.1f MiB; every class read floor %.1f, overview %.1f MiB\n' \
    "$(awk "BEGIN { print $fshown / 1024 }")" "$(awk "BEGIN { print $oshown / 1024 }")" \
    "$(awk "BEGIN { print $floor_rss / 1024 }")" "$(awk "BEGIN { print $rss / 1024 }")"
  awk -v f="$fshown" -v o="$oshown" 'BEGIN {
    printf "| Overview, peak memory | first screen: floor / overview | %.1f / %.1f MiB | %.2f | | | | |\n", f / 1024, o / 1024, o / f }' >>"$summary"
  verdict=ok
  if [ $((rss - floor_rss)) -gt 65536 ]; then verdict=MISSED; misses=$((misses + 1)); fi
  awk -v f="$floor_rss" -v o="$rss" -v v="$verdict" 'BEGIN {
    printf "| Overview, peak memory | every class read: floor / overview | %.1f / %.1f MiB | %.2f | <= +64 MiB | %s | | |\n", f / 1024, o / 1024, o / f, v }' >>"$summary"
}

# The editor's start: the main window on an empty store and on one of 10,000 configurations,
# whole processes from start to the first paint, against a bare Qt Widgets window with the
# same menus, buttons and list of names (none for the empty store). The contenders' runs
# alternate in rounds; the peak memory of each beside its floor's.
bench_start() {
  local d=$work/start w=$bin/kivo-bench-windows k e="" f="" rss frss
  [ -f "$d/empty/kivo_dat.mdb" ] || new_store "$d/empty"
  if [ ! -f "$d/s/kivo_dat.mdb" ]; then
    new_store "$d/s"
    "$bin/kivo-bench-gen" store "$d/s/kivo_dat.mdb" Config 9999 20000
    "$bin/kivo-bench-gen" store "$d/s/kivo_dat.mdb" Editor 1 1
  fi
  for k in 1 2 3; do
    hf_runs=$((runs * 3)) hf -N --export-json "$work/start-empty-$k.json" \
      -n "floor: bare window, no names" "$w show bare-config --empty" \
      -n "kivo frmConfig, empty store" "$w show config --data-dir $d/empty"
    hf_runs=$((runs * 3)) hf -N --export-json "$work/start-$k.json" \
      -n "floor: bare window, 10,000 names" "$w show bare-config" \
      -n "kivo frmConfig, 10,000 configurations" "$w show config --data-dir $d/s"
    e="$e${e:+,}$work/start-empty-$k.json"
    f="$f${f:+,}$work/start-$k.json"
  done
  ratios "$e" "Editor's start, empty store" --goal 1.25
  ratios "$f" "Editor's start, 10,000 configurations" --goal 1.25
  frss=$(max_rss ":" "$w" show bare-config --empty)
  rss=$(max_rss ":" "$w" show config --data-dir "$d/empty")
  awk -v f="$frss" -v o="$rss" 'BEGIN {
    printf "| Editor'"'"'s start, peak memory | empty store: floor / kivo | %.1f / %.1f MiB | %.2f | | | | |\n", f / 1024, o / 1024, o / f }' | tee -a "$summary"
  frss=$(max_rss ":" "$w" show bare-config)
  rss=$(max_rss ":" "$w" show config --data-dir "$d/s")
  awk -v f="$frss" -v o="$rss" 'BEGIN {
    printf "| Editor'"'"'s start, peak memory | 10,000 configurations: floor / kivo | %.1f / %.1f MiB | %.2f | | | | |\n", f / 1024, o / 1024, o / f }' | tee -a "$summary"
}

# The balance charts, in one process: a chart of 1,000 classes against a bare QChartView
# with the same series (runs alternating), the window's first page against the bare view
# of that page, and the window's redraw after one edit on 200 classes.
bench_charts() {
  local out
  out=$("$bin/kivo-bench-charts" --runs $((runs * 2 + 1)) --classes 1000 --edits 100) ||
    misses=$((misses + 1))
  echo
  echo "Charts"
  echo "$out" | sed -n '3,$p' | sed 's/^/  /'
  echo "$out" | sed -n '3,$p' >>"$summary"
}

# kivo-cli chart of every class, limits, on configurations of 1,000 and 32,767 classes:
# against the chart floor (a bare QChart of the same series in the same strips, the rows
# read with the C API) as whole processes, with the peak memory of both; then the floor
# drawing one chart of every class, at growing sizes, for how Qt Charts' own layout grows.
bench_chart() {
  local d=$work/chart n f k rss frss line
  mkdir -p "$d/out"
  for n in 1000 32767; do
    if [ ! -f "$d/s$n/kivo_dat.mdb" ]; then
      new_store "$d/s$n"
      "$bin/kivo-bench-gen" store "$d/s$n/kivo_dat.mdb" Chart 1 $n
    fi
    f=$d/s$n/kivo_dat.mdb
    hf_runs=$([ $n = 1000 ] && echo "$runs" || echo 2) hf --export-json "$work/chart-$n.json" \
      -n "floor: bare QChart, same series" "'$bin/kivo-floor-chart' '$f' 'Chart 1' '$d/out/floor.svg'" \
      -n "kivo-cli chart, limits" "'$bin/kivo-cli' --data-dir '$d/s$n' chart 'Chart 1' '$d/out/kivo.svg' >/dev/null" \
      -n "(kivo-cli chart --page 2)" "'$bin/kivo-cli' --data-dir '$d/s$n' chart 'Chart 1' '$d/out/page.svg' --page 2 >/dev/null"
    ratios "$work/chart-$n.json" "Chart of $n classes" --goal 1.25
    frss=$(max_rss ":" "$bin/kivo-floor-chart" "$f" "Chart 1" "$d/out/floor.svg")
    rss=$(max_rss ":" "$bin/kivo-cli" --data-dir "$d/s$n" chart "Chart 1" "$d/out/kivo.svg")
    line=$(awk -v f="$frss" -v k="$rss" -v n="$n" -v s="$(stat -c %s "$d/out/kivo.svg")" \
      -v fs="$(stat -c %s "$d/out/floor.svg")" 'BEGIN {
      printf "| Chart of %d classes, peak memory and file | floor / kivo-cli | %.1f / %.1f MiB | %.2f | | | %.1f / %.1f MB | |", n, f / 1024, k / 1024, k / f, fs / 1e6, s / 1e6 }')
    echo "$line" >>"$summary"
  done
  for n in 1000 2000 4000; do
    [ -f "$d/w$n/kivo_dat.mdb" ] || { new_store "$d/w$n" && "$bin/kivo-bench-gen" store "$d/w$n/kivo_dat.mdb" Chart 1 $n; }
  done
  hf_runs=1 hf --export-json "$work/chart-whole.json" \
    -n "floor, one chart of 1,000 classes" "'$bin/kivo-floor-chart' '$d/w1000/kivo_dat.mdb' 'Chart 1' '$d/out/w.svg' --whole" \
    -n "floor, one chart of 2,000 classes" "'$bin/kivo-floor-chart' '$d/w2000/kivo_dat.mdb' 'Chart 1' '$d/out/w.svg' --whole" \
    -n "floor, one chart of 4,000 classes" "'$bin/kivo-floor-chart' '$d/w4000/kivo_dat.mdb' 'Chart 1' '$d/out/w.svg' --whole" \
    -n "floor, strips of 4,000 classes" "'$bin/kivo-floor-chart' '$d/w4000/kivo_dat.mdb' 'Chart 1' '$d/out/w.svg'" \
    -n "kivo-cli chart, 4,000 classes" "'$bin/kivo-cli' --data-dir '$d/w4000' chart 'Chart 1' '$d/out/w.svg' >/dev/null"
  ratios "$work/chart-whole.json" "Chart growth (one run each)"
}

# The server: a throwaway PostgreSQL server of its own (tests/support/pg_server.sh, a Unix
# socket, as the user nobody when run as root) and one database, whose schemas the program
# makes at its first connection. Each job against psql doing the same in the same tables:
# \copy from and to a CSV file of the same rows, and insert ... select. Every process
# connects anew, as a command does.
server_psql() { "$psql" -X -q -v ON_ERROR_STOP=1 -d "$server_uri" "$@"; }

# Every class of the configurations and their package rows, for comparing what two ways
# of doing a job stored.
server_dump() {
  server_psql -At -c "SELECT package_name, package_key FROM kivo_dat.package ORDER BY package_name" \
    -c "SELECT package_name, $(columns_from 1) FROM kivo_dat.classdef ORDER BY package_name, class_num"
}

bench_server() {
  local d=$work/server n=32767 m=10000 cols renew psqlc name="Generated 1"
  rm -rf "$d" && mkdir -p "$d/out"
  bash "$repo/tests/support/pg_server.sh" start "$d/pg" >/dev/null
  trap 'bash "$repo/tests/support/pg_server.sh" stop "$work/server/pg"' EXIT
  eval "$(bash "$repo/tests/support/pg_server.sh" env "$d/pg")"
  psql=$KIVO_PG_BIN/psql
  [ -x "$psql" ] || psql=psql
  PGHOST=$PGHOST PGPORT=$PGPORT PGUSER=$PGUSER "$KIVO_PG_BIN/createdb" kivo_bench
  server_uri=$(bash "$repo/tests/support/pg_server.sh" uri "$d/pg" kivo_bench)
  cli --server "$server_uri" list

  "$bin/kivo-bench-gen" classfile "$d/plain.class" $n
  "$bin/kivo-bench-gen" classfile "$d/scrambled.class" $n --scrambled
  "$bin/kivo-bench-gen" csv "$d/classes.csv" "$name" $n
  "$bin/kivo-bench-gen" classfile "$d/copy.class" $m --config 1 --scrambled
  cols=$(columns_from 0)
  psqlc="'$psql' -X -q -v ON_ERROR_STOP=1 -d '$server_uri'"
  # Before each timed run the configuration goes (its classes with it) and the table is
  # vacuumed, so that every run writes into the same table.
  renew="$psqlc -c \"DELETE FROM kivo_dat.package WHERE package_name = '$name'\" -c 'VACUUM kivo_dat.classdef, kivo_dat.package'"

  # Import: one file of 32,767 classes (the most a configuration holds), against
  # \copy of the same rows, the package row made first in the same transaction.
  hf --prepare "$renew" --export-json "$work/server-import.json" \
    -n "psql: insert package, \\copy from CSV" \
    "$psqlc -1 -c \"INSERT INTO kivo_dat.package (package_name, package_key) VALUES ('$name', lower('$name'))\" -c \"\\\\copy kivo_dat.classdef ($cols) from '$d/classes.csv' csv header\"" \
    -n "kivo-cli --server import, plain" \
    "'$bin/kivo-cli' --server '$server_uri' import '$d/plain.class' '$name' >/dev/null" \
    -n "kivo-cli --server import, scrambled" \
    "'$bin/kivo-cli' --server '$server_uri' import '$d/scrambled.class' '$name' >/dev/null"
  ratios "$work/server-import.json" "Server: import 32,767 classes" --goal 1.5

  # The comparison is fair only when both ways store the same rows.
  eval "$renew"
  server_psql -1 -c "INSERT INTO kivo_dat.package (package_name, package_key) VALUES ('$name', lower('$name'))" \
    -c "\\copy kivo_dat.classdef ($cols) from '$d/classes.csv' csv header"
  server_dump >"$d/copied.txt"
  eval "$renew"
  cli --server "$server_uri" import "$d/scrambled.class" "$name"
  server_dump >"$d/imported.txt"
  cmp -s "$d/copied.txt" "$d/imported.txt" ||
    { echo "the import stored other rows than \\copy"; exit 1; }

  # Export of those 32,767 classes (left by the check above), against the server making the
  # same class file itself: one formatting select (kivo-bench-export-sql, from the program's
  # own class record layout) through psql -At, and \copy to CSV for reference. psql ends its
  # one row with a line end of its own.
  "$bin/kivo-bench-export-sql" >"$d/export.sql"
  local modid
  modid=$(head -1 "$d/plain.class" | sed 's/^V3 //; s/\r$//')
  local select_export="$psqlc -At -v config='$name' -v modid='$modid' -f '$d/export.sql' -o '$d/out/select.class'"
  eval "$select_export"
  cmp -s "$d/plain.class" <(head -c -1 "$d/out/select.class") ||
    { echo "the formatting select wrote another file than the plain export"; exit 1; }
  hf --export-json "$work/server-export.json" \
    -n "psql: formatting select" "$select_export" \
    -n "psql: \\copy to CSV" \
    "$psqlc -c \"\\\\copy (SELECT $cols FROM kivo_dat.classdef WHERE package_name = '$name' ORDER BY class_num) to '$d/out/classes.csv' csv\"" \
    -n "kivo-cli --server export, plain" \
    "'$bin/kivo-cli' --server '$server_uri' export '$name' '$d/out/plain.class' --plain >/dev/null" \
    -n "kivo-cli --server export, scrambled" \
    "'$bin/kivo-cli' --server '$server_uri' export '$name' '$d/out/scrambled.class' >/dev/null"
  ratios "$work/server-export.json" "Server: export 32,767 classes" --goal 1.25
  memory_rows "Server: export 32,767 classes" \
    "psql: formatting select" "$select_export" \
    "kivo-cli --server export, plain" "'$bin/kivo-cli' --server '$server_uri' export '$name' '$d/out/plain.class' --plain >/dev/null"
  cmp -s "$d/plain.class" "$d/out/plain.class" ||
    { echo "the plain export differs from the generated file"; exit 1; }
  cmp -s "$d/scrambled.class" "$d/out/scrambled.class" ||
    { echo "the scrambled export differs from the generated file"; exit 1; }

  # Copy of a configuration of 10,000 classes, against insert ... select of the same rows
  # with its package row, in one transaction.
  cli --server "$server_uri" import "$d/copy.class" "Source 1"
  hf --prepare "$psqlc -c \"DELETE FROM kivo_dat.package WHERE package_name = 'Copy 1'\" -c 'VACUUM kivo_dat.classdef, kivo_dat.package'" \
    --export-json "$work/server-copy.json" \
    -n "psql: insert ... select" \
    "$psqlc -1 -c \"INSERT INTO kivo_dat.package (package_name, package_key) VALUES ('Copy 1', lower('Copy 1'))\" -c \"INSERT INTO kivo_dat.classdef (package_name, $(columns_from 1)) SELECT 'Copy 1', $(columns_from 1) FROM kivo_dat.classdef WHERE package_name = 'Source 1'\"" \
    -n "kivo-cli --server copy" \
    "'$bin/kivo-cli' --server '$server_uri' copy 'Source 1' 'Copy 1' >/dev/null"
  ratios "$work/server-copy.json" "Server: copy 10,000 classes" --goal 1.5

  bash "$repo/tests/support/pg_server.sh" stop "$d/pg"
  trap - EXIT
}

# push and pull of 1,000,000 classes (100 configurations of 10,000) between a data directory
# and a server of their own, against the bulk paths of the two stores: for a push psql's
# \copy of the same rows into the server's tables, for a pull psql's \copy of them out to a
# CSV file and the sqlite3 shell's .import of that file into the files' tables. The target
# new (empty), the target as the base left it with every class changed on the source, and a
# merge (every class changed in one field on each side).
bench_sync() {
  local d=$work/sync total=${KIVO_BENCH_SYNC_CLASSES:-1000000} cols psqlc psql uri empty_server forget rss line
  local configs=$((total / 10000)) shown
  shown=$(echo "$total" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta')
  rm -rf "$d" && mkdir -p "$d/out"
  bash "$repo/tests/support/pg_server.sh" start "$d/pg" >/dev/null
  trap 'bash "$repo/tests/support/pg_server.sh" stop "$work/sync/pg"' EXIT
  eval "$(bash "$repo/tests/support/pg_server.sh" env "$d/pg")"
  psql=$KIVO_PG_BIN/psql
  [ -x "$psql" ] || psql=psql
  PGHOST=$PGHOST PGPORT=$PGPORT PGUSER=$PGUSER "$KIVO_PG_BIN/createdb" kivo_sync
  uri=$(bash "$repo/tests/support/pg_server.sh" uri "$d/pg" kivo_sync)
  cli --server "$uri" list
  psqlc="'$psql' -X -q -v ON_ERROR_STOP=1 -d '$uri'"
  new_store "$d/empty"
  new_store "$d/alice"
  "$bin/kivo-bench-gen" store "$d/alice/kivo_dat.mdb" Team $configs $total
  cols=$(columns_from 0)
  sqlite3 -csv -header "$d/alice/kivo_dat.mdb" \
    "SELECT package_name, package_key FROM package" >"$d/packages.csv"
  sqlite3 -csv -header "$d/alice/kivo_dat.mdb" \
    "SELECT $cols FROM classdef ORDER BY package_name, class_num" >"$d/classes.csv"
  {
    echo ".bail on"
    echo "PRAGMA foreign_keys = ON;"
    echo ".import --csv --schema temp '$d/out/packages.csv' csv_packages"
    echo ".import --csv --schema temp '$d/out/classes.csv' csv_classes"
    echo "BEGIN IMMEDIATE;"
    echo "INSERT INTO package (package_name, package_key) SELECT package_name, package_key FROM temp.csv_packages;"
    echo "INSERT INTO classdef ($cols) SELECT $cols FROM temp.csv_classes;"
    echo "COMMIT;"
  } >"$d/import.sql"
  empty_server="$psqlc -c 'TRUNCATE kivo_dat.classdef, kivo_dat.package' -c 'VACUUM kivo_dat.classdef, kivo_dat.package'"
  forget="sqlite3 '$d/alice/kivo_dat.mdb' 'DELETE FROM sync_base_kept; DELETE FROM sync_base_class; DELETE FROM sync_base'"
  local copy_in="$psqlc -1 -c \"\\\\copy kivo_dat.package (package_name, package_key) from '$d/packages.csv' csv header\" -c \"\\\\copy kivo_dat.classdef ($cols) from '$d/classes.csv' csv header\""
  local copy_out="$psqlc -c \"\\\\copy (SELECT package_name, package_key FROM kivo_dat.package) to '$d/out/packages.csv' csv header\" -c \"\\\\copy (SELECT $cols FROM kivo_dat.classdef) to '$d/out/classes.csv' csv header\" && sqlite3 '$d/bob/kivo_dat.mdb' < '$d/import.sql'"
  local fresh_bob="rm -rf '$d/bob' && cp -r '$d/empty' '$d/bob'"
  local push="'$bin/kivo-cli' --data-dir '$d/alice' --server '$uri' push >/dev/null"
  local pull="'$bin/kivo-cli' --data-dir '$d/bob' --server '$uri' pull >/dev/null"
  local change_here="sqlite3 '$d/alice/kivo_dat.mdb' 'UPDATE classdef SET max_armor = max_armor % 1000 + 1'"
  local change_there="$psqlc -c 'UPDATE kivo_dat.classdef SET max_speed = max_speed % 1000 + 1' -c 'VACUUM kivo_dat.classdef'"
  hf_runs=${KIVO_BENCH_SYNC_RUNS:-3}

  if sync_part new; then
  hf --export-json "$work/sync-push-new.json" \
    --prepare "$empty_server" -n "psql: \\copy in" "$copy_in" \
    --prepare "$empty_server; $forget" -n "kivo-cli push, the server empty" "$push"
  ratios "$work/sync-push-new.json" "push of $shown classes into an empty server" --goal 1.25

  hf --export-json "$work/sync-pull-new.json" \
    --prepare "$fresh_bob" -n "psql: \\copy out, sqlite3 .import" "$copy_out" \
    --prepare "$fresh_bob" -n "kivo-cli pull, the files empty" "$pull"
  ratios "$work/sync-pull-new.json" "pull of $shown classes into empty files" --goal 1.25

  fi
  if sync_part changed; then
  # Every class changed on the source, the target as the base left it: Alice's base is that
  # of her last push, Bob's that of his last pull.
  hf --export-json "$work/sync-push-changed.json" \
    --prepare "$empty_server" -n "psql: \\copy in" "$copy_in" \
    --prepare "$empty_server; $forget; $push; $change_here" \
    -n "kivo-cli push, every class changed here" "$push"
  ratios "$work/sync-push-changed.json" "push of $shown changed classes" --goal 1.25
  eval "$fresh_bob; $pull"
  hf --export-json "$work/sync-pull-changed.json" \
    --prepare "$fresh_bob" -n "psql: \\copy out, sqlite3 .import" "$copy_out" \
    --prepare "$change_there" -n "kivo-cli pull, every class changed there" "$pull"
  ratios "$work/sync-pull-changed.json" "pull of $shown changed classes" --goal 1.25

  fi
  if sync_part merge; then
  # A merge: one field of every class changed on each side.
  hf --export-json "$work/sync-merge.json" \
    --prepare "$empty_server" -n "psql: \\copy in" "$copy_in" \
    --prepare "$empty_server; $forget; $push; $change_here; $change_there" \
    -n "kivo-cli push, every class merged" "$push"
  ratios "$work/sync-merge.json" "push of $shown classes merged" --goal 2

  fi
  if sync_part memory; then
  echo
  echo "Peak memory (max RSS, median of 3), and the longest wait of a teammate's write"
  rss=$(max_rss "$empty_server; $forget" "$bin/kivo-cli" --data-dir "$d/alice" --server "$uri" push)
  sync_memory_line "push, the server empty" "$rss" "$shown"
  rss=$(max_rss "$fresh_bob" "$bin/kivo-cli" --data-dir "$d/bob" --server "$uri" pull)
  sync_memory_line "pull, the files empty" "$rss" "$shown"
  rss=$(max_rss "$empty_server; $forget; $push; $change_here; $change_there" \
    "$bin/kivo-cli" --data-dir "$d/alice" --server "$uri" push)
  sync_memory_line "push, every class merged" "$rss" "$shown"

  fi
  if sync_part lock; then
  # A writer that takes the configuration store's lock (0x4b49564f, 1) over and over while a
  # push of every class changed runs: the longest it waited.
  eval "$empty_server; $forget; $push; $change_here"
  local start end longest=0 w pid
  start=$(date +%s.%N)
  "$bin/kivo-cli" --data-dir "$d/alice" --server "$uri" push >/dev/null &
  pid=$!
  while kill -0 $pid 2>/dev/null; do
    w=$({ /usr/bin/time -f %e "$psql" -X -q -d "$uri" \
      -c "BEGIN; SELECT pg_advisory_xact_lock(1263097423, 1); COMMIT" >/dev/null; } 2>&1 | tail -1)
    longest=$(awk -v a="$longest" -v b="$w" 'BEGIN { print (b > a) ? b : a }')
  done
  wait $pid
  end=$(date +%s.%N)
  awk -v l="$longest" -v s="$start" -v e="$end" -v n="$shown" 'BEGIN {
    printf "| A teammate'"'"'s write during a push | %s changed classes | waited %.1f s of %.1f s | | | | | |\n", n, l, e - s }' |
    tee -a "$summary"

  fi

  bash "$repo/tests/support/pg_server.sh" stop "$d/pg"
  trap - EXIT
}

# The parts of bench_sync to run (KIVO_BENCH_SYNC_PARTS, all by default).
sync_part() {
  [[ " ${KIVO_BENCH_SYNC_PARTS:-new changed merge memory lock} " == *" $1 "* ]]
}

sync_memory_line() {
  local line
  line=$(awk -v r="$2" -v w="$1" -v n="$3" 'BEGIN { printf "| Peak memory, %s | %s classes | %.1f MiB | | < 64 MiB |", w, n, r / 1024 }')
  if [ "$2" -lt 65536 ]; then line="$line ok | | |"; else line="$line MISSED | | |"; misses=$((misses + 1)); fi
  echo "$line" | tee -a "$summary"
}

# The windows over a link with latency: a server of its own as for `server`, reached through
# kivo-delay-proxy with a round trip of 50 ms (25 ms each way), and kivo-bench-latency driving
# the class editor and the overview offscreen through it. Each action's round trips are the
# program's own count of the flights of messages it sent and waited for; the times show what a
# user waits. The same run straight on the server's socket, without the delay, is shown beside.
bench_latency() {
  local d=$work/latency uri port config="Latency" rtt=${KIVO_BENCH_RTT_MS:-50}
  rm -rf "$d" && mkdir -p "$d"
  bash "$repo/tests/support/pg_server.sh" start "$d/pg" >/dev/null
  trap 'exec 9>&-; bash "$repo/tests/support/pg_server.sh" stop "$work/latency/pg"' EXIT
  eval "$(bash "$repo/tests/support/pg_server.sh" env "$d/pg")"
  PGHOST=$PGHOST PGPORT=$PGPORT PGUSER=$PGUSER "$KIVO_PG_BIN/createdb" kivo_latency
  uri=$(bash "$repo/tests/support/pg_server.sh" uri "$d/pg" kivo_latency)
  cli --server "$uri" list
  "$bin/kivo-bench-gen" classfile "$d/classes.class" 500
  cli --server "$uri" import "$d/classes.class" "$config"
  # The proxy ends when its standard input closes: with this script, at the latest.
  mkfifo "$d/proxy.in"
  "$bin/kivo-delay-proxy" --to-unix "$PGHOST/.s.PGSQL.$PGPORT" --round-trip-ms "$rtt" \
    <"$d/proxy.in" >"$d/proxy.out" 2>&1 &
  exec 9>"$d/proxy.in"
  for _ in $(seq 1 100); do grep -q '^port ' "$d/proxy.out" 2>/dev/null && break; sleep 0.1; done
  port=$(sed -n 's/^port //p' "$d/proxy.out")
  [ -n "$port" ] || { echo "the delaying proxy did not start"; cat "$d/proxy.out"; exit 1; }
  echo "Through a link with a round trip of $rtt ms:"
  "$bin/kivo-bench-latency" --server "postgresql://$PGUSER@127.0.0.1:$port/kivo_latency" \
    --config "$config" | tee "$d/delayed.txt"
  echo "Straight on the server's socket:"
  "$bin/kivo-bench-latency" --server "$uri" --config "$config" | tee "$d/direct.txt"
  exec 9>&-
  bash "$repo/tests/support/pg_server.sh" stop "$d/pg"
  trap - EXIT
}

main() {
  local what=("$@") t
  [ ${#what[@]} -eq 0 ] && what=(all)
  [ "${what[0]}" = all ] && what=(import export list copy sizes delete memory windows start instructions overview charts chart diff lint show server sync latency)
  ensure_tools
  build_programs
  mkdir -p "$work"
  export QT_QPA_PLATFORM=offscreen
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
  "$bin/kivo-bench-gen" csv "$work/columns.csv" x 0
  misses=0
  {
    echo "| measurement | command | median | ratio | goal | result | processor | its ratio |"
    echo "| --- | --- | --- | --- | --- | --- | --- | --- |"
  } >"$summary"
  for t in "${what[@]}"; do
    "bench_$t"
  done
  echo
  echo "Summary ($(nproc) cores, $(date -u +%Y-%m-%d)):"
  cat "$summary"
  [ $misses -eq 0 ]
}

main "$@"
