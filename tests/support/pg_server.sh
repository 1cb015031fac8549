#!/usr/bin/env bash
# A private PostgreSQL server for the test suite: its own data directory, reachable only
# through a Unix socket, with one superuser role and no password.
#   pg_server.sh start DIR      initdb into DIR, start the server, wait until it is ready
#   pg_server.sh stop DIR       stop the server and remove DIR
#   pg_server.sh uri DIR DB     the connection URI of database DB on the server of DIR
#   pg_server.sh env DIR        the server's PGHOST, PGPORT, PGUSER and KIVO_PG_BIN, as shell lines
# DIR/server.env holds where the server is. As root the server runs as the user "nobody"
# (PostgreSQL refuses to run as root); otherwise as the current user. The socket directory
# is DIR itself, or a private folder under TMPDIR when DIR's path is too long for a socket
# or closed to that user. The binaries come from /usr/lib/postgresql/*/bin (the newest), or
# PG_BINDIR when set.
set -euo pipefail

role=kivo_test

die() {
    echo "pg_server.sh: $*" >&2
    exit 1
}

find_bindir() {
    if [ -n "${PG_BINDIR:-}" ]; then
        [ -x "$PG_BINDIR/initdb" ] || die "PG_BINDIR=$PG_BINDIR holds no initdb"
        echo "$PG_BINDIR"
        return
    fi
    local d best=""
    # The highest version among the complete ones (sort -V: 9 before 15).
    while read -r d; do
        [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ] && [ -x "$d/createdb" ] && best="$d"
    done < <(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V)
    [ -n "$best" ] || die "no PostgreSQL server binaries (initdb, pg_ctl) under /usr/lib/postgresql:" \
        "scripts/install-deps installs them (package postgresql)"
    echo "$best"
}

# Runs a command as the server's user, from a folder that user may enter.
as_server() {
    if [ "$(id -u)" -eq 0 ]; then
        (cd "$rundir" && setpriv --reuid=nobody --regid="$(id -gn nobody)" --clear-groups \
            env HOME="$rundir" "$@")
    else
        (cd "$rundir" && "$@")
    fi
}

# True when the server's user can create files in folder $1.
usable_by_server() {
    if [ "$(id -u)" -eq 0 ]; then
        setpriv --reuid=nobody --regid="$(id -gn nobody)" --clear-groups test -w "$1" -a -x "$1"
    else
        test -w "$1" -a -x "$1"
    fi
}

load_env() {
    [ -r "$1/server.env" ] || die "no server in $1 (no server.env): run pg_server.sh start $1"
    # shellcheck disable=SC1091
    . "$1/server.env"
}

# Percent-encodes a socket directory for the query of a URI.
uri_encode() {
    local s="$1" out="" c i
    for ((i = 0; i < ${#s}; i++)); do
        c="${s:i:1}"
        case "$c" in
        [A-Za-z0-9/._~-]) out+="$c" ;;
        *) out+="$(printf '%%%02X' "'$c")" ;;
        esac
    done
    printf '%s' "$out"
}

stop_server() {
    local dir="$1"
    [ -e "$dir" ] || return 0
    # Only a folder this script made is removed.
    [ -e "$dir/.kivo-pg-server" ] || die "$dir is not a folder of pg_server.sh start; left as it is"
    if [ -r "$dir/server.env" ]; then
        load_env "$dir"
        rundir="$KIVO_PG_RUNDIR"
        if [ -d "$KIVO_PG_DATA" ] && as_server "$KIVO_PG_BIN/pg_ctl" status -D "$KIVO_PG_DATA" >/dev/null 2>&1; then
            as_server "$KIVO_PG_BIN/pg_ctl" stop -D "$KIVO_PG_DATA" -m fast -w -t 60 >/dev/null ||
                as_server "$KIVO_PG_BIN/pg_ctl" stop -D "$KIVO_PG_DATA" -m immediate -w -t 30 >/dev/null
        fi
        if [ "$KIVO_PG_RUNDIR" != "$dir" ]; then
            rm -rf "$KIVO_PG_RUNDIR"
        fi
    fi
    rm -rf "$dir"
}

start_server() {
    local dir="$1" bindir port try
    bindir="$(find_bindir)"
    if [ "$(id -u)" -eq 0 ]; then
        command -v setpriv >/dev/null || die "setpriv is missing: cannot run the server as nobody"
        id nobody >/dev/null 2>&1 || die "there is no user nobody to run the server as"
    fi
    # A server left by a run that was killed before its stop.
    if [ -e "$dir/.kivo-pg-server" ]; then
        echo "removing the server of an earlier run in $dir"
        stop_server "$dir"
    elif [ -e "$dir" ] && [ -n "$(ls -A "$dir")" ]; then
        die "$dir exists and is not a folder of pg_server.sh start; left as it is"
    fi
    mkdir -p "$dir"
    touch "$dir/.kivo-pg-server"
    dir="$(cd "$dir" && pwd)"
    [ "$(id -u)" -eq 0 ] && chown nobody "$dir"

    # The socket's path (DIR/.s.PGSQL.NNNNN) must fit in 107 bytes.
    rundir="$dir"
    if [ ${#dir} -gt 90 ] || ! usable_by_server "$dir"; then
        rundir="$(mktemp -d "${TMPDIR:-/tmp}/kivo-pg.XXXXXX")"
        [ "$(id -u)" -eq 0 ] && chown nobody "$rundir"
        usable_by_server "$rundir" || die "neither $dir nor $rundir is open to the server's user"
        echo "the server runs in $rundir (socket and data)"
    fi
    local data="$rundir/data"

    as_server "$bindir/initdb" -D "$data" -U "$role" --auth=trust --encoding=UTF8 \
        --locale=C.UTF-8 --no-sync --no-instructions >"$dir/initdb.log" 2>&1 ||
        { cat "$dir/initdb.log" >&2; die "initdb failed"; }
    # Durable commits as a real server has them; otherwise small and quiet.
    cat >>"$data/postgresql.conf" <<EOF
listen_addresses = ''
unix_socket_directories = '$rundir'
unix_socket_permissions = 0777
fsync = on
synchronous_commit = on
full_page_writes = on
max_connections = 200
shared_buffers = 32MB
log_min_messages = warning
log_line_prefix = '%m [%p] %d '
EOF

    # The port only names the socket file, but a lock file of the same number may exist
    # already; try a few random ones.
    for try in 1 2 3 4 5 6 7 8; do
        port=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
        if as_server "$bindir/pg_ctl" start -D "$data" -w -t 240 -o "-p $port" \
            -l "$rundir/server.log" >/dev/null 2>&1; then
            break
        fi
        port=""
        if ! grep -Eqi 'lock file|already in use|another postmaster' "$rundir/server.log" 2>/dev/null; then
            cat "$rundir/server.log" >&2 || true
            die "the server did not start (log above)"
        fi
    done
    [ -n "$port" ] || { cat "$rundir/server.log" >&2; die "no free port after 8 tries"; }

    cat >"$dir/server.env" <<EOF
PGHOST='$rundir'
PGPORT=$port
PGUSER=$role
KIVO_PG_BIN='$bindir'
KIVO_PG_DATA='$data'
KIVO_PG_RUNDIR='$rundir'
EOF
    local i
    for i in $(seq 1 100); do
        if "$bindir/pg_isready" -q -h "$rundir" -p "$port" -U "$role" -d postgres; then
            echo "PostgreSQL ($("$bindir/postgres" --version)) ready on $rundir, port $port"
            return 0
        fi
        sleep 0.1
    done
    cat "$rundir/server.log" >&2 || true
    die "the server started but does not answer on $rundir port $port"
}

[ $# -ge 2 ] || die "usage: pg_server.sh start|stop|uri|env DIR [DB]"
cmd="$1"
dir="$2"
case "$cmd" in
start) start_server "$dir" ;;
stop) stop_server "$dir" ;;
uri)
    [ $# -eq 3 ] || die "usage: pg_server.sh uri DIR DB"
    load_env "$dir"
    printf 'postgresql:///%s?host=%s&port=%s&user=%s\n' "$3" "$(uri_encode "$PGHOST")" "$PGPORT" "$PGUSER"
    ;;
env)
    load_env "$dir"
    printf 'PGHOST=%q\nPGPORT=%s\nPGUSER=%s\nKIVO_PG_BIN=%q\n' "$PGHOST" "$PGPORT" "$PGUSER" "$KIVO_PG_BIN"
    ;;
*) die "unknown command $cmd: start, stop, uri or env" ;;
esac
