#!/usr/bin/env bash
# A private database server for one test run: a cluster made with initdb in a temporary folder,
# listening on a Unix socket in that folder only (no TCP port), with the test role and a template
# database that holds the schema and the reference data. Each test program copies the template into
# a database of its own. Run as root, the server runs as the unprivileged "postgres" user of the
# server package, which owns the folder; the folder is 0700, so only that user and root reach the socket.
#
#   pgcluster.sh start STATE [ADMIN]  makes and starts the cluster, writes STATE (KEY=VALUE lines
#                                     the tests read); with ADMIN (kelvaro-admin) also the template
#   pgcluster.sh restart STATE        pg_ctl restart -m fast (fault tests)
#   pgcluster.sh run STATE PROGRAM... runs a test program with KELVARO_TEST_PG_URI set to the
#                                     maintenance database (for tests that make databases of their own)
#   pgcluster.sh stop STATE           stops the server and removes the folder and STATE
set -euo pipefail

ROLE=kelvaro
TEMPLATE=kelvaro_template

die() { echo "pgcluster: $*" >&2; exit 1; }

bindir() {
  local d
  if command -v pg_config >/dev/null && [ -x "$(pg_config --bindir)/initdb" ]; then
    pg_config --bindir
    return
  fi
  for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    [ -x "$d/initdb" ] && { echo "$d"; return; }
  done
  die "no server programs found (install the postgresql package: scripts/bootstrap)"
}

# Runs a server program as the owner of the cluster.
as_owner() {
  if [ -n "${RUNAS:-}" ]; then
    (cd / && runuser -u "$RUNAS" -- "$@")
  else
    "$@"
  fi
}

read_state() {
  [ -f "$1" ] || die "no cluster state in $1"
  # shellcheck disable=SC1090
  . "$1"
  RUNAS="${KELVARO_PG_RUNAS:-}"
  BIN="$KELVARO_PG_BIN"
}

stop_cluster() {
  local state=$1
  [ -f "$state" ] || return 0
  read_state "$state"
  if [ -f "$KELVARO_PG_DATA/postmaster.pid" ]; then
    as_owner "$BIN/pg_ctl" -D "$KELVARO_PG_DATA" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  case "$KELVARO_PG_ROOT" in
    */kelvaro-pg.*) rm -rf --one-file-system "$KELVARO_PG_ROOT" ;;
  esac
  rm -f "$state"
}

cmd=${1:-}
state=${2:-}
[ -n "$cmd" ] && [ -n "$state" ] || die "usage: pgcluster.sh start|restart|stop|run STATE [ADMIN|PROGRAM...]"
state=$(realpath -m "$state")

case "$cmd" in
  start)
    admin=${3:-}
    # A run that was cut short left its cluster behind: that one goes first.
    stop_cluster "$state"
    BIN=$(bindir)
    RUNAS=""
    if [ "$(id -u)" -eq 0 ]; then
      id postgres >/dev/null 2>&1 || die "running as root needs the postgres user of the server package"
      RUNAS=postgres
    fi
    root=$(mktemp -d "${TMPDIR:-/tmp}/kelvaro-pg.XXXXXX")
    mkdir "$root/data" "$root/sock"
    [ -z "$RUNAS" ] || chown -R "$RUNAS:" "$root"
    chmod 700 "$root"
    {
      echo "KELVARO_PG_ROOT=$root"
      echo "KELVARO_PG_DATA=$root/data"
      echo "KELVARO_PG_BIN=$BIN"
      echo "KELVARO_PG_RUNAS=$RUNAS"
      echo "PGHOST=$root/sock"
      echo "PGPORT=5432"
      echo "PGUSER=$ROLE"
      echo "KELVARO_PG_TEMPLATE=$TEMPLATE"
    } >"$state"
    log=$root/server.log
    # Durability is not what these tests look at; a test run on a busy machine must not wait for disks.
    as_owner "$BIN/initdb" -D "$root/data" -U "$ROLE" --auth=trust --encoding=UTF8 --locale=C.UTF-8 \
      --no-sync >"$root/initdb.log" 2>&1 || { cat "$root/initdb.log" >&2; stop_cluster "$state"; die "initdb failed"; }
    cat >>"$root/data/postgresql.conf" <<EOF
listen_addresses = ''
unix_socket_directories = '$root/sock'
unix_socket_permissions = 0700
port = 5432
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 100
shared_buffers = 32MB
logging_collector = off
EOF
    as_owner "$BIN/pg_ctl" -D "$root/data" -l "$log" -w -t 60 start >/dev/null ||
      { cat "$log" >&2; stop_cluster "$state"; die "the server did not start"; }
    if [ -n "$admin" ]; then
      as_owner "$BIN/createdb" -h "$root/sock" -U "$ROLE" "$TEMPLATE" ||
        { stop_cluster "$state"; die "createdb $TEMPLATE failed"; }
      "$admin" init --db "postgresql://$ROLE@/$TEMPLATE?host=$root/sock" ||
        { stop_cluster "$state"; die "kelvaro-admin init failed on the template database"; }
    fi
    echo "pgcluster: server running on $root/sock"
    ;;
  restart)
    read_state "$state"
    as_owner "$BIN/pg_ctl" -D "$KELVARO_PG_DATA" -l "$KELVARO_PG_ROOT/server.log" -m fast -w -t 60 restart >/dev/null
    ;;
  stop)
    stop_cluster "$state"
    ;;
  run)
    shift 2
    [ $# -gt 0 ] || die "run: no program"
    read_state "$state"
    export KELVARO_TEST_PG="$state"
    export KELVARO_TEST_PG_URI="postgresql://$PGUSER@/postgres?host=$PGHOST&port=$PGPORT"
    exec "$@"
    ;;
  *)
    die "unknown command $cmd"
    ;;
esac
