#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the translation-memory tests, sourced by scripts/test.sh.
#
#   pavix_pg_start   makes a cluster with initdb in a fresh temporary folder, starts it on a
#                    Unix socket in that folder (no TCP port), creates the database
#                    "pavix_test" with pg_trgm and pgcrypto, and exports PAVIX_TEST_DSN.
#   pavix_pg_stop    stops the server and removes the folder; safe to call twice.
#
# When PAVIX_TEST_DSN is already set, pavix_pg_start leaves it alone and starts nothing: the
# tests then use that server (its role must be allowed to create databases).
#
# The server refuses to run as root, so under root the cluster belongs to the "postgres" user
# (the Debian package creates it) and every server command runs as that user.

pavix_pg_bin="${PAVIX_PG_BIN:-/usr/lib/postgresql/15/bin}"
pavix_pg_dir=""

pavix_pg_as_owner() {
  if [[ "$(id -u)" == 0 ]]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

pavix_pg_start() {
  if [[ -n "${PAVIX_TEST_DSN:-}" ]]; then
    echo "test_postgres: using PAVIX_TEST_DSN from the environment"
    return 0
  fi
  pavix_pg_dir="$(mktemp -d "${TMPDIR:-/tmp}/pavix-pg.XXXXXX")"
  if [[ "$(id -u)" == 0 ]]; then
    chown postgres: "$pavix_pg_dir"
  fi
  pavix_pg_as_owner "$pavix_pg_bin/initdb" -D "$pavix_pg_dir/data" -U postgres \
    --auth=trust --encoding=UTF8 --locale=C.UTF-8 >"$pavix_pg_dir/initdb.log" 2>&1 || {
    cat "$pavix_pg_dir/initdb.log" >&2
    return 1
  }
  # listen_addresses='' keeps the server off the network; the port only names the socket.
  pavix_pg_as_owner "$pavix_pg_bin/pg_ctl" -D "$pavix_pg_dir/data" -l "$pavix_pg_dir/server.log" \
    -o "-c listen_addresses='' -k $pavix_pg_dir -p 5432 -c max_connections=200 -c fsync=off" \
    -w start >/dev/null || {
    cat "$pavix_pg_dir/server.log" >&2
    return 1
  }
  local admin=("$pavix_pg_bin/psql" -X -q -v ON_ERROR_STOP=1 -h "$pavix_pg_dir" -U postgres)
  "${admin[@]}" -d postgres -c "CREATE DATABASE pavix_test"
  "${admin[@]}" -d pavix_test -c "CREATE EXTENSION pg_trgm; CREATE EXTENSION pgcrypto;"
  export PAVIX_TEST_DSN="host=$pavix_pg_dir port=5432 user=postgres dbname=pavix_test"
  echo "test_postgres: PostgreSQL cluster at $pavix_pg_dir"
}

pavix_pg_stop() {
  [[ -n "$pavix_pg_dir" ]] || return 0
  if [[ -d "$pavix_pg_dir/data" ]]; then
    pavix_pg_as_owner "$pavix_pg_bin/pg_ctl" -D "$pavix_pg_dir/data" -m immediate -w stop \
      >/dev/null 2>&1 || true
  fi
  rm -rf "$pavix_pg_dir"
  pavix_pg_dir=""
}
