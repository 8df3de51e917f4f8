#!/usr/bin/env bash
# The real program's run cut at each statement of the steps that send several
# (22, 23, 40 and 42 on a first run: the table probe, the CREATE TABLE, each
# CREATE INDEX) and of step 44 (a guarded addition: its column probe and its
# ALTER): the program's attachment is deleted just before the statement
# reaches the server. Each run ends with the error report of the server's
# message and, once it is answered, exit 0, never quietly; the next run
# completes, and the database equals a copy upgraded in one clean run.
#
# A cut before a CREATE INDEX leaves its table without that index (and, in step
# 40, without the second of two): the run is seen to have left the table there
# and the index missing, so that the next run has it to heal.
#
# CORVANTIS_E2E_CUTS=indexes cuts before the five CREATE INDEX statements only,
# the healing cases, for the runs against every server version.
source "$CORVANTIS_SOURCE_DIR/tests/e2e/faults_lib.sh"
require_server

cut_texts=("${FAULTS_MULTI_STATEMENT_TEXTS[@]}") expected=15 which="steps 22, 23, 40, 42 and 44"
case ${CORVANTIS_E2E_CUTS:-all} in
  all) ;;
  indexes)
    cut_texts=()
    for text in "${FAULTS_MULTI_STATEMENT_TEXTS[@]}"; do [[ $text != "CREATE INDEX "* ]] || cut_texts+=("$text"); done
    expected=5 which="the CREATE INDEX statements of steps 22, 23, 40 and 42"
    ;;
  *) fail "CORVANTIS_E2E_CUTS is '$CORVANTIS_E2E_CUTS', not all or indexes" ;;
esac

start_xvfb
faults_cut_reference cut
mapfile -t cuts < <(faults_cut_statements "${cut_texts[@]}")
[ "${#cuts[@]}" = "$expected" ] || fail "expected $expected statements in $which, found ${#cuts[@]}: ${cuts[*]}"

faults_server_report shutdown attachment_deleted
faults_new_db db cut_run
for k in "${cuts[@]}"; do
  statement=$(sed -n "s/^statement $k: //p" "$E2E_DIR/cut.reference")
  what="the attachment deleted before statement $k ($statement)"
  faults_cut_run "$db" "$k" "$what" "$shutdown"
  if [[ $statement =~ ^CREATE\ INDEX\ ([A-Z0-9_]+)\ ON\ ([A-Z0-9_]+) ]]; then
    snapshot "$db" "$E2E_DIR/cut.left"
    grep -qx "TABLE ${BASH_REMATCH[2]}" "$E2E_DIR/cut.left" || fail "$what: the table ${BASH_REMATCH[2]} is not there"
    ! grep -q "^INDEX ${BASH_REMATCH[1]} " "$E2E_DIR/cut.left" || fail "$what: the index ${BASH_REMATCH[1]} is there already"
  fi
  faults_cut_expect_converged "$db" "$what"
  note "converged: $what"
done
pass "cut before each of ${#cuts[@]} statements of $which: report, exit 0, the next run equals a clean one"
