#!/bin/sh
# The settings of a person who runs the tests, each naming files of that person's own: every
# test runs with them exported (tests/CMakeLists.txt), and none may read or write those
# files, nor leave anything in the temporary directory.
#   usersettings.sh setup DIR BINDIR   makes the files in DIR, with the kit's programs in BINDIR
#   usersettings.sh check DIR          fails unless DIR holds exactly what setup left there
set -eu
dir=$2
sums() { (cd "$dir" && find . -path ./tmp -prune -o -type f -print | LC_ALL=C sort | xargs sha256sum); }
case $1 in
setup)
  bin=$3
  rm -rf "$dir"
  mkdir -p "$dir/SYS" "$dir/GCP" "$dir/tmp"
  cd "$dir"
  run() { env -i PATH="$bin:/usr/bin:/bin" DB2="$dir/OBS" SYS2="$dir/SYS/" "$@" > /dev/null; }
  run newdb OBS
  run newdb SYS/VARTYPE
  echo 'CYGSS 202609052142 11.95V Usr' > own.std
  run ingest own.std
  run classify CYGSS UGSS
  for f in BLTNUG.LST BLTNPEC.LST BLTNMIRA.LST OBSER.LST LAPSE.LST; do
    echo "CYGSS the user's own list" > "SYS/$f"
  done
  echo '* 1 7' > SYS/own.lst
  echo "the user's printer file" > PRN.TXT
  printf 'key x\nmouse 360 5 L\n' > input.txt
  # A screen the platform made, as a program of the kit leaves it.
  env -i PATH="$bin:/usr/bin:/bin" PC98_VRAM="$dir/VRAM" pc98run sh -c true 2> /dev/null
  sums > ../usersettings.sums
  ;;
check)
  sums | diff "$dir/../usersettings.sums" - || { echo "the user's files were changed" >&2; exit 1; }
  left=$(find "$dir/tmp" -mindepth 1 | head -5)
  [ -z "$left" ] || { printf 'left in the temporary directory:\n%s\n' "$left" >&2; exit 1; }
  ;;
*)
  echo "usage: usersettings.sh setup|check DIR [BINDIR]" >&2
  exit 2
  ;;
esac
