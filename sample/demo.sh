#!/bin/sh
# The kit's main job on the bundled sample data, in a fresh directory.
# Usage: sh sample/demo.sh BINDIR
set -eu
bin=$(cd "${1:-build/bin}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=${DEMO_DIR:-$(mktemp -d /tmp/orvin-demo.XXXXXX)}
mkdir -p "$work"
cd "$work"
export PATH="$bin:$PATH"
export PC98_PRN="$work/PRN.TXT"

echo "== demo directory: $work"
echo "== create the observation database"
newdb OBS
echo "== its pages (the two sentinels of an empty database)"
pagedump OBS.DBF | od -c | head -5
echo "== done; results are in $work"
