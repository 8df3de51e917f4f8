# Shared steps of the benchmarks: build, the test server, sample databases
# and the program's configuration. Sourced by each bench/*/run.sh.
# shellcheck shell=bash

bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=../scripts/fb-env.sh
source "$bench_root/scripts/fb-env.sh"

bench_build() {  # bench_build TARGET...
  cmake -S "$bench_root" --preset default >/dev/null
  ninja -C "$bench_root/build" -j2 "$@" >/dev/null
}

# bench_on_exit COMMAND...: run at the script's exit, the last registered
# first, whether the script ends well or not. The benchmarks register what
# they start here instead of setting an EXIT trap of their own, which would
# replace the steps registered before it.
bench_exit_steps=()
bench_on_exit() { bench_exit_steps+=("$(printf '%q ' "$@")"); }
bench_exit() {
  local i
  for ((i = ${#bench_exit_steps[@]} - 1; i >= 0; --i)); do
    eval "${bench_exit_steps[i]}" || true
  done
}
trap bench_exit EXIT

# bench_server: the test server for the benchmark. One that runs already (the
# test run's, or the one bench/run.sh started for all its benchmarks) is used
# and left running; one started here is stopped at the script's exit, by the
# PID it was started with.
bench_server() {
  local said pid
  said=$(bash "$bench_root/scripts/fb-server-start.sh") || { printf '%s\n' "$said" >&2; return 1; }
  [[ $said == *"already running"* ]] && return 0
  pid=$(cat "$FB_PID_FILE" 2>/dev/null) || true
  [[ $pid =~ ^[0-9]+$ ]] || { echo "bench: the server started, but $FB_PID_FILE names no PID" >&2; return 1; }
  bench_on_exit bench_server_stop "$pid"
}

# bench_server_stop PID: stops the server started with that PID, through
# scripts/fb-server-stop.sh, only while the PID file still names it.
bench_server_stop() {
  [ "$(cat "$FB_PID_FILE" 2>/dev/null)" = "$1" ] || return 0
  bash "$bench_root/scripts/fb-server-stop.sh" >/dev/null
}

bench_sample() {  # bench_sample ROWS FILE: a sample database on the server
  rm -f "$2"
  bash "$bench_root/scripts/make-sample-db.sh" -r "$1" "$CORVANTIS_FB_HOST:$2" >/dev/null
}

bench_copy() {  # bench_copy FROM TO: an identical copy, owned by the server's user
  cp "$1" "$2"
  chown firebird:firebird "$2"
  chmod 0660 "$2"
}

# shellcheck source=../scripts/lib/ini.sh
source "$bench_root/scripts/lib/ini.sh"

bench_config() {  # bench_config DATABASE DIR: the two INI files and Dbvance.conf; prints the XDG_CONFIG_HOME
  ini_configure "$2" "$bench_root/build/bin/libdbvfb.so" \
    "Database=$CORVANTIS_FB_HOST:$1" "User_Name=$CORVANTIS_FB_USER" "Password=$CORVANTIS_FB_PASSWORD"
  echo "$2/config"
}

# shellcheck source=../scripts/xvfb.sh
source "$bench_root/scripts/xvfb.sh"

# bench_scratch NAME: sets work (a scratch folder), original and copy (two
# database files on the test server), and starts Xvfb for the window when
# there is no display; all of it is removed or stopped at exit.
bench_scratch() {
  work=$(mktemp -d)
  original=$CORVANTIS_FB_DATADIR/bench_$1_original.fdb
  copy=$CORVANTIS_FB_DATADIR/bench_$1_copy.fdb
  bench_on_exit rm -rf "$work"
  bench_on_exit rm -f "$original" "$copy"
  bench_on_exit xvfb_stop
  [ -n "${DISPLAY:-}" ] || xvfb_start /dev/null
}

bench_median() {  # bench_median < numbers
  sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
