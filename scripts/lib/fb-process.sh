# Sourced after fb-env.sh: the processes of a test server, found by PID and
# by the port they listen on, never by name.
# shellcheck shell=bash

# fb_is_server_process PID: whether PID runs this version's server binary and
# is not a zombie (where PID 1 reaps nothing, one would stay forever).
fb_is_server_process() {
  local pid=$1 state
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$(readlink -f "$FB_SERVER_BINARY")" ] || return 1
  state="$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" || return 1
  [ -n "$state" ] && [ "$state" != Z ]
}

# fb_recorded_server_pid: prints the PID the PID file names while that process
# is still the server.
fb_recorded_server_pid() {
  [ -f "$FB_PID_FILE" ] || return 1
  local pid
  pid="$(cat "$FB_PID_FILE")"
  fb_is_server_process "$pid" || return 1
  echo "$pid"
}

fb_port_taken() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# fb_listening_pid PORT: the server process (of this version's binary) that
# holds the listening TCP socket of PORT, read from /proc (no tool that a
# fresh machine may lack).
fb_listening_pid() {
  local hex inode exe pid
  hex=$(printf '%04X' "$1")
  # Local address field "ADDR:PORT", state 0A (listening); the inode is field 10.
  inode=$(awk -v port="$hex" 'NR > 1 && $4 == "0A" && substr($2, length($2) - 3) == port { print $10; exit }' \
    /proc/net/tcp /proc/net/tcp6 2>/dev/null)
  [ -n "$inode" ] || return 1
  exe=$(readlink -f "$FB_SERVER_BINARY")
  for pid in /proc/[0-9]*; do
    [ "$(readlink "$pid/exe" 2>/dev/null)" = "$exe" ] || continue
    if find "$pid/fd" -lname "socket:\[$inode\]" 2>/dev/null | grep -q .; then
      echo "${pid#/proc/}"
      return 0
    fi
  done
  return 1
}
