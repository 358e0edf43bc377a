#!/bin/sh
# The kit's main job on the bundled sample data, in one demo directory: the steps in
# sample/demo.d run in name order, each in that directory with the programs on PATH, and the
# run ends with the list of what to open.
# Usage: sh sample/demo.sh BINDIR [DIRECTORY]   (default directory: demo beside BINDIR)
set -eu
bin=$(cd "${1:-build/bin}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=${2:-$bin/../demo}
# The directory is emptied at the start of each run; one that holds anything but an earlier
# demo's results is left alone.
if [ -e "$work" ] && [ ! -f "$work/.kitdemo" ] && { [ ! -d "$work" ] || [ -n "$(ls -A "$work")" ]; }; then
  echo "demo: $work is there and holds no earlier demo; name another directory" >&2
  exit 1
fi
mkdir -p "$work"
find "$work" -mindepth 1 -delete
work=$(cd "$work" && pwd)
: > "$work/.kitdemo"
cd "$work"
export PATH="$bin:$PATH" SAMPLE="$here"
# The demo works on the files of its directory alone, whatever the environment holds: the
# kit's settings a person may have exported (a database, a system directory, a printer file,
# a screen, an input script of their own) are dropped, and the demo sets its own.
unset DB2 SYS2 PAT COMSPEC
for setting in $(env | sed -n 's/^\(PC98_[A-Za-z0-9_]*\)=.*/\1/p'); do
  unset "$setting"
done
export DB2=OBS SYS2=SYS/ PC98_PRN="$work/PRN.TXT"

echo "== demo directory: $work/ (emptied at the start of each run)"
for step in "$here"/demo.d/*.sh; do
  . "$step"
done

echo "== done; what to open, in $work/:"
show() {
  what=$1
  shift
  found=""
  for f in "$@"; do
    [ -e "$f" ] && found="$found $f"
  done
  [ -n "$found" ] || return 0
  echo "$what:"
  for f in $found; do echo "  $work/$f"; done
}
show "light curves (GIF, 640 x 400)" GIF/*.GIF
show "bulletins of November 2026 (text)" BLTN2611.TXT MIRA2611.TXT PULS2611.TXT
show "periodograms of CEPdelta (hard copies: pgfile, then pgram)" GCP/GCP*.PNG
show "pgram's screen file (open it with $bin/pc98view)" CEPdelta.PGM
show "observers' corrections from the lines of CETomicron (table, corrected lines)" CETOMICR.DIF CETOMICR.COR
show "the printer (the periodogram's period ranges)" PRN.TXT
