#!/usr/bin/env bash
# Every shell example of README.md and docs/guide.md, run as a reader would run it: the
# ```sh blocks of each document in order, each as a script under `set -e`, in a fresh
# working folder, with the built kivo-cli first on the PATH and KIVO_DATA_DIR naming a
# temporary data directory that holds "Team Alpha" (imported from the guide's own class
# file example). A `make` line is checked as a dry run (make -n: the target exists and its
# recipe expands), since a test cannot rebuild the tree it runs from; an `apt` line is
# named and not run, since a test must not install on the machine.
#   tst_examples.sh SOURCE_DIR BIN_DIR
set -uo pipefail

src=${1:?usage: tst_examples.sh SOURCE_DIR BIN_DIR}
bin=${2:?usage: tst_examples.sh SOURCE_DIR BIN_DIR}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passed=0
failed=0

# Writes the ```sh blocks of a markdown file to $2/1.sh, $2/2.sh, ... (their indentation
# removed) and prints how many there were.
extract_sh() {
  awk -v out="$2" '
    !inside && /^[ \t]*```sh[ \t]*$/ {
      inside = 1; n++; match($0, /^[ \t]*/); indent = RLENGTH
      file = out "/" n ".sh"; printf "" > file; next
    }
    inside && /^[ \t]*```[ \t]*$/ { inside = 0; close(file); next }
    inside { print substr($0, indent + 1) >> file }
    END { print n + 0 }
  ' "$1"
}

# The guide's example class file: the first plain ``` block that starts with "V3 ".
extract_class_file() {
  awk '
    !inside && /^[ \t]*```/ { inside = 1; plain = ($0 ~ /^```[ \t]*$/); first = 1; keep = 0; next }
    inside && /^[ \t]*```/ { inside = 0; if (keep) exit; next }
    inside && plain {
      if (first) { keep = ($0 ~ /^V3 /); first = 0 }
      if (keep) printf "%s\r\n", $0
    }
  ' "$1"
}

cat >"$tmp/prelude.sh" <<'PRELUDE'
make() {
  command make --no-print-directory -n -C "$KIVO_SOURCE" BUILD="$KIVO_SCRATCH/build" "$@" >/dev/null
}
apt() { echo "not run (it would install on this machine): apt $*"; }
sudo() {
  if [ "${1:-}" = apt ]; then shift; apt "$@"; else echo "not run: sudo $*"; return 1; fi
}
PRELUDE

extract_class_file "$src/docs/guide.md" >"$tmp/team-alpha.class"
if ! grep -q '^\[' "$tmp/team-alpha.class"; then
  echo "FAIL: the guide has no class file example to start from"
  echo "0 passed, 1 failed"
  exit 1
fi

home=$tmp/home
mkdir -p "$home"
for doc in README.md docs/guide.md; do
  name=$(basename "$doc" .md)
  blocks=$tmp/$name-blocks
  work=$tmp/$name-work
  mkdir -p "$blocks" "$work/classes-data" "$tmp/quake2/mymod"
  count=$(extract_sh "$src/$doc" "$blocks")
  if [ "$count" -eq 0 ]; then
    echo "FAIL: $doc has no shell example"
    failed=$((failed + 1))
    continue
  fi
  if ! "$bin/kivo-cli" --data-dir "$work/classes-data" import "$tmp/team-alpha.class" \
    "Team Alpha" >/dev/null; then
    echo "FAIL: the guide's class file example does not import"
    failed=$((failed + 1))
    continue
  fi
  for i in $(seq 1 "$count"); do
    block=$blocks/$i.sh
    if (cd "$work" && env -i HOME="$home" PATH="$bin:/usr/bin:/bin" LANG=C.UTF-8 \
      KIVO_DATA_DIR="$work/classes-data" QUAKE2="$tmp/quake2" \
      KIVO_SOURCE="$src" KIVO_SCRATCH="$tmp" \
      bash -e -o pipefail -c '. "$1"; . "$2"' example "$tmp/prelude.sh" "$block") \
      >"$tmp/out" 2>&1; then
      passed=$((passed + 1))
      grep '^not run' "$tmp/out" | sed "s|^|$doc example $i: |"
    else
      failed=$((failed + 1))
      echo "FAIL: $doc, shell example $i:"
      sed 's/^/    /' "$block"
      echo "  said:"
      sed 's/^/    /' "$tmp/out"
    fi
  done
done

# What the examples promise about the files they made.
check() {
  local what=$1
  shift
  if "$@"; then passed=$((passed + 1)); else echo "FAIL: $what"; failed=$((failed + 1)); fi
}
check "the guide's build script put the class file into the mod's folder" \
  test -s "$tmp/quake2/mymod/classes.class"
check "the README's examples left Team Alpha and Team Beta" \
  test "$("$bin/kivo-cli" --data-dir "$tmp/README-work/classes-data" list | tr '\n' ,)" = "Team Alpha,Team Beta,"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
