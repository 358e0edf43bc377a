# Step: the light curves of the sample stars drawn by lcshot in batch mode, one GIF file a
# star, with the observers' symbols from the sample pattern file.
echo "== light curves of the sample stars, 2026 September 1 to December 10, with lcshot"
# The pattern file's path is SYS2 followed directly by pattern.lst: SYS2 ends in its separator.
cp "$SAMPLE/pattern.lst" "${SYS2}pattern.lst"
mkdir -p GIF
lcshot GIF 20260901 20261210 10 < /dev/null > lcshot.log 2> lcshot.err || true
grep '^capenc' lcshot.log || true
# Standard error holds the console's screen control; anything else is worth showing.
said=$(tr -d '\033' < lcshot.err | sed -e 's/\[2J//g' -e 's/\[[0-9;]*H//g')
[ -z "$said" ] || printf 'lcshot said on standard error:\n%s\n' "$said"
echo "== $(ls GIF | wc -l) GIF files (640 x 400) are in $PWD/GIF:"
ls -l GIF
