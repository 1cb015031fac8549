#!/usr/bin/env bash
# Runs a test program on the suite's PostgreSQL server (see pg_server.sh), in a database of
# its own that exists only for this run:
#   on_server.sh DIR PROGRAM [ARGS...]
# Creates the database, exports KIVO_SERVER (its URI) and KIVO_TEST_DATABASE (its name, which
# the test support requires before it empties stores on a server), runs the program, drops the
# database and exits with the program's exit code. With KIVO_TEST_ICU_LOCALE set (de, sv, ...)
# the database sorts and compares text by that ICU locale instead of the server's C.UTF-8.
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: on_server.sh DIR PROGRAM [ARGS...]" >&2
    exit 2
fi
dir="$1"
shift
here="$(cd "$(dirname "$0")" && pwd)"
if [ ! -r "$dir/server.env" ]; then
    echo "on_server.sh: no test server in $dir: start one with $here/pg_server.sh start $dir" \
        "(ctest does that in pg_server_start)" >&2
    exit 1
fi
# shellcheck disable=SC1091
. "$dir/server.env"
# The program gets the server through KIVO_SERVER alone, not through libpq's PG* variables.
pg=(-h "$PGHOST" -p "$PGPORT" -U "$PGUSER")

# A name of lower-case letters, digits and "_", within PostgreSQL's 63 bytes.
base="$(basename "$1" | tr 'A-Z' 'a-z' | tr -c 'a-z0-9_\n' '_' | cut -c1-40)"
db="t_${base}_$$_${RANDOM}"
locale=()
if [ -n "${KIVO_TEST_ICU_LOCALE:-}" ]; then
    locale=(--template=template0 --locale-provider=icu --icu-locale="$KIVO_TEST_ICU_LOCALE")
fi
"$KIVO_PG_BIN/createdb" "${pg[@]}" "${locale[@]}" "$db" || {
    echo "on_server.sh: cannot create the database $db on $PGHOST port $PGPORT" >&2
    exit 1
}
drop() {
    "$KIVO_PG_BIN/dropdb" "${pg[@]}" --force --if-exists "$db" ||
        echo "on_server.sh: the database $db could not be dropped" >&2
}
trap drop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

KIVO_SERVER="$("$here/pg_server.sh" uri "$dir" "$db")"
export KIVO_SERVER KIVO_TEST_DATABASE="$db"
set +e
"$@"
rc=$?
set -e
exit "$rc"
