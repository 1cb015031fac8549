#!/usr/bin/env bash
# A pgbouncer of one test's own in front of the suite's server (pg_server.sh), in transaction
# pooling, reachable only on a Unix socket in its folder.
#   pg_pooler.sh start DIR SERVER_DIR DB   starts it; prints the URI of database DB through it
#   pg_pooler.sh stop DIR                  stops it and removes DIR
# Run as root, it runs as "nobody" (pgbouncer refuses root). Exit 77 when pgbouncer is not
# installed.
set -euo pipefail
cmd="$1"
dir="$2"
port=6432 # names the socket file only: nothing listens on a network port
bin="${KIVO_PGBOUNCER:-$(command -v pgbouncer || echo /usr/sbin/pgbouncer)}"
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        (cd "$dir" && setpriv --reuid=nobody --regid="$(id -gn nobody)" --clear-groups "$@")
    else
        (cd "$dir" && "$@")
    fi
}

case "$cmd" in
start)
    if [ ! -x "$bin" ]; then
        echo "pgbouncer is not installed"
        exit 77
    fi
    server="$3"
    db="$4"
    # shellcheck disable=SC1091
    . "$server/server.env"
    mkdir -p "$dir"
    dir="$(cd "$dir" && pwd)"
    [ "$(id -u)" -eq 0 ] && chown nobody "$dir"
    chmod 755 "$dir"
    echo "\"$PGUSER\" \"\"" >"$dir/users.txt"
    cat >"$dir/pgbouncer.ini" <<INI
[databases]
* = host=$PGHOST port=$PGPORT
[pgbouncer]
pool_mode = transaction
listen_addr =
listen_port = $port
unix_socket_dir = $dir
auth_type = trust
auth_file = $dir/users.txt
pidfile = $dir/pgbouncer.pid
logfile = $dir/pgbouncer.log
default_pool_size = 4
max_client_conn = 100
server_reset_query =
INI
    [ "$(id -u)" -eq 0 ] && chown nobody "$dir"/*
    as_owner "$bin" -d "$dir/pgbouncer.ini" >/dev/null
    for _ in $(seq 1 100); do
        [ -S "$dir/.s.PGSQL.$port" ] && break
        sleep 0.05
    done
    [ -S "$dir/.s.PGSQL.$port" ] || {
        cat "$dir/pgbouncer.log" >&2
        exit 1
    }
    echo "postgresql:///$db?host=$dir&port=$port&user=$PGUSER&pool_mode=transaction"
    ;;
stop)
    if [ -r "$dir/pgbouncer.pid" ]; then
        kill "$(cat "$dir/pgbouncer.pid")" 2>/dev/null || true
    fi
    rm -rf "$dir"
    ;;
*)
    echo "usage: pg_pooler.sh start DIR SERVER_DIR DB | stop DIR" >&2
    exit 2
    ;;
esac
