# Sourced: the lock folder of the embedded engine in every process the scripts
# and tests start as root (isql-fb on a database file, the program on the
# embedded engine). Firebird's default, /tmp/firebird, belongs to a Firebird
# of the machine's own, whose server would meet our files there; and every
# process that opens a database file in place must share one lock folder.
# shellcheck shell=bash
export FIREBIRD_LOCK="${CORVANTIS_EMBEDDED_LOCK:-/tmp/corvantis-fb-embedded}"
mkdir -p "$FIREBIRD_LOCK"
