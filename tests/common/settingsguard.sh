#!/usr/bin/env bash
# settingsguard.sh before|after STATE PATH...
# before: notes every file under the PATHs (name, size, time of change) in STATE.
# after:  fails, naming them, when the files under the PATHs differ from what STATE noted: a test
#         wrote outside its own folders.
set -euo pipefail
mode=$1 state=$2
shift 2
snapshot() {
  for p in "$@"; do
    if [ -e "$p" ]; then
      find "$p" -printf '%p %s %T@\n' 2>/dev/null
    fi
  done | LC_ALL=C sort
}
case "$mode" in
  before) snapshot "$@" >"$state" ;;
  after)
    now=$(snapshot "$@")
    if [ ! -f "$state" ]; then
      echo "settings-guard: no state from before the run ($state)" >&2
      exit 1
    fi
    if ! diff <(cat "$state") <(printf '%s\n' "$now" | sed '/^$/d') >/dev/null; then
      echo "settings-guard: tests wrote outside their own folders:" >&2
      diff <(cat "$state") <(printf '%s\n' "$now" | sed '/^$/d') >&2 || true
      exit 1
    fi
    echo "settings-guard: nothing written to $*" ;;
  *) echo "usage: settingsguard.sh before|after STATE PATH..." >&2; exit 2 ;;
esac
