#!/usr/bin/env bash
# The server refuses the run's first change for a reason outside the database's
# shape: the program connects as a user who owns nothing (the catalogue reads
# go through, ALTER TABLE of step 1 is refused), or the database is read-only
# (gfix -mode read_only through the server; step 1 is refused). The run ends
# with the error report at step 1, nothing of the upgrade done, and answering
# it ends the program with 0. Once the reason is gone (the run made as SYSDBA,
# the database read-write again) the next run completes, and the database
# equals the upgraded sample.
#
# Observed alike on Firebird 2.5, 3 and 5.0, in each server's words
# (faults_lib.sh's table of server texts).
source "$CORVANTIS_SOURCE_DIR/tests/e2e/faults_lib.sh"
require_server
start_xvfb

# A user of the server's own, named for this test run: the security database
# is the server's, shared by every database and every test on it.
REFUSALS_USER=CORVANTIS_NOBODY_$$
REFUSALS_PASSWORD=nobody42

# refusals_sql DATABASE SQL: runs SQL as SYSDBA; returns 1 when it fails.
refusals_sql() { faults_isql "$1" <<<"$2" >"$E2E_DIR/refusals-sql.out" 2>&1; }

# refusals_gfix DATABASE OPTION...: gfix through the server; returns 1 when it fails.
refusals_gfix() {
  gfix "${@:2}" -user "$CORVANTIS_FB_USER" -password "$CORVANTIS_FB_PASSWORD" "$1" >"$E2E_DIR/refusals-gfix.out" 2>&1
}

# Each case's start of the reason, made once the INI files point the program
# at the database, and its end. What a failed test leaves is undone at exit.
as_nobody() {
  refusals_sql "$1" "CREATE USER $REFUSALS_USER PASSWORD '$REFUSALS_PASSWORD';" ||
    fail "creating the user $REFUSALS_USER failed: $(cat "$E2E_DIR/refusals-sql.out")"
  faults_on_exit refusals_sql "$1" "DROP USER $REFUSALS_USER;"
  faults_ini_set "$FAULTS_CONNECTIONS" User_Name "$REFUSALS_USER"
  faults_ini_set "$FAULTS_CONNECTIONS" Password "$REFUSALS_PASSWORD"
}
as_sysdba() {
  refusals_sql "$1" "DROP USER $REFUSALS_USER;" ||
    fail "dropping the user $REFUSALS_USER failed: $(cat "$E2E_DIR/refusals-sql.out")"
  configure "$1"
}
read_only() {
  faults_on_exit refusals_gfix "$1" -mode read_write  # a read-only database cannot be dropped
  refusals_gfix "$1" -mode read_only || fail "gfix -mode read_only failed: $(cat "$E2E_DIR/refusals-gfix.out")"
}
read_write() {
  refusals_gfix "$1" -mode read_write || fail "gfix -mode read_write failed: $(cat "$E2E_DIR/refusals-gfix.out")"
}

faults_new_db reference reference
faults_make_db "$reference" 20 upgraded

# what refuses | its start | its end | the report (its key in the table of server texts)
cases=(
  "a user who owns nothing|as_nobody|as_sysdba|alter_not_owner"
  "a read-only database|read_only|read_write|database_read_only"
)

n=0
for row in "${cases[@]}"; do
  IFS='|' read -r what start end key <<<"$row"
  faults_server_report report "$key"
  faults_new_db db "case_$((++n))"
  faults_make_db "$db" 20
  configure "$db"
  "$start" "$db"
  faults_start_program
  faults_expect_report_matching 30 "$report"
  faults_end_after_report "$what"
  faults_expect_steps_done "$db" 0 "$what, after the report"

  "$end" "$db"
  faults_start_program
  faults_expect_clean_run 60 "$what, the next run"
  faults_expect_same_database "$db" "$reference" "$what, the next run"
  note "ok: $what"
done
pass "refused at the first change: ${#cases[@]} cases, each a report, then a next run that completes"
