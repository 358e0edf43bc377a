#!/bin/sh
# The kit's main job on the bundled sample data, in a fresh directory: the steps in
# sample/demo.d run in name order, each in the same directory with the programs on PATH.
# Usage: sh sample/demo.sh BINDIR
set -eu
bin=$(cd "${1:-build/bin}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=${DEMO_DIR:-$(mktemp -d /tmp/orvin-demo.XXXXXX)}
mkdir -p "$work"
cd "$work"
export PATH="$bin:$PATH" SAMPLE="$here"
export PC98_PRN="$work/PRN.TXT"

echo "== demo directory: $work"
for step in "$here"/demo.d/*.sh; do
  . "$step"
done
echo "== done; results are in $work"
