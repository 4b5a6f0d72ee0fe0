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

# A new installation starts with the first-run set-up, as an installer
# would leave it.
if [ ! -f "$bin/zelm.ini" ]; then
  printf '[ZELM]\nPrimeiraExecução=Sim\nServer=localhost\n' > "$bin/zelm.ini"
fi

server_pid=""
if [ -x "$bin/zelm_svr" ]; then
  "$bin/zelm_svr" --data "$data" &
  server_pid=$!
  trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true' EXIT
  # The first start creates the data base: let the server listen first.
  for _ in $(seq 1 120); do
    (exec 3<>/dev/tcp/127.0.0.1/1211) 2>/dev/null && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.5
  done
fi

if [ -x "$bin/zelm" ]; then
  "$bin/zelm"
else
  echo "O cliente ainda não foi construído." >&2
  wait
fi
