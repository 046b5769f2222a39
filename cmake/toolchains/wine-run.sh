#!/bin/sh
# Runs a cross-built Windows program under Wine, headless and quiet, in the given Wine prefix
# (Wine creates the prefix on first use):
#
#   wine-run.sh <wine prefix> <program.exe> [arguments...]
#
# The program's exit status is this script's. Start a persistent `wineserver -p` and run
# `wineboot --init` in that prefix beforehand, with their output sent elsewhere: otherwise the
# first program starts Wine's own services, which inherit its standard output and hold it open.
set -eu
if [ $# -lt 2 ]; then
  echo "usage: $0 <wine prefix> <program.exe> [arguments...]" >&2
  exit 2
fi
if ! command -v wine >/dev/null 2>&1; then
  echo "$0: wine is not installed (Debian packages wine and wine64)" >&2
  exit 127
fi
WINEPREFIX=$1
shift
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installer prompts when the prefix is created, and no window system at all.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
unset DISPLAY WAYLAND_DISPLAY
exec wine "$@"
