#!/usr/bin/env bash
# Installs what is missing, builds a Release and starts ZELM: the
# application server on an embedded data base in a data folder, then the
# client. The server stops when the client ends.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"

build="${ZELM_RUN_BUILD_DIR:-$root/build/release}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)"

bin="$build/bin"
data="${ZELM_DATA_DIR:-$HOME/.local/share/zelm}"
mkdir -p "$data"

server_pid=""
if [ -x "$bin/zelm_svr" ]; then
  "$bin/zelm_svr" --data "$data" &
  server_pid=$!
  trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true' EXIT
fi

if [ -x "$bin/zelm" ]; then
  "$bin/zelm"
else
  echo "O cliente ainda não foi construído." >&2
  wait
fi
