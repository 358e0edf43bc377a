# Step: the periodogram of the sample Cepheid CEPdelta, with pgfile from a report file of its
# lines (answers and keys from a script on standard input) and with pgram from the database
# (scripted mouse), each printed on the emulated hard-copy device; then the observers'
# personal differences of the sample reports corrected with biascor.
mkdir -p GCP
grep -h '^CEPdelta ' "$SAMPLE"/reports/RP*.STD > CEPDELTA.STD || true
echo "== periodogram of CEPdelta ($(wc -l < CEPDELTA.STD) lines) with pgfile, 2 to 10 days"
# The file name, the period range; then the keys: sensitivity N, hard copy Y, another period N.
printf 'CEPDELTA.STD\n2 10 0.01\nnyn' | PC98_GCP=GCP pgfile > pgfile.log 2>/dev/null ||
  echo "pgfile ended with status $?"
echo "pgfile's plot: GCP/GCP0001.PNG (period range on the printer, $PC98_PRN)"
if [ -f "${DB2:-OBS}.DBF" ]; then
  echo "== the same star from the database with pgram"
  cat > pgram.in <<'SCRIPT'
# Star, then Copy, Save (default name), Quit
mouse 10 5 L
mouse 150 5 L
mouse 180 5 L
mouse 360 5 L
SCRIPT
  printf 'CEPdelta\n\n\n2 10 0.01\n1\n\n' |
    PC98_INPUT=pgram.in PC98_GCP=GCP pgram > pgram.log 2>/dev/null || echo "pgram ended with status $?"
  echo "pgram's plot with the peak's period: GCP/GCP0002.PNG; its screen file: CEPdelta.PGM"
fi
echo "== observers' personal differences with biascor"
for report in "$SAMPLE"/reports/RP*.STD; do
  name=$(basename "$report" .STD)
  if biascor "$report" "$name.COR" "$name.DIF" > /dev/null 2> biascor.log; then
    echo "$name: $(grep -c ' C$' "$name.COR") lines corrected into $name.COR, table in $name.DIF"
  else
    echo "$name: biascor: $(tail -n 1 biascor.log)"
  fi
done
# The lines of every report by star and date: neighbours are near-simultaneous estimates of
# one star, which is what the pairs of the least squares stand for.
cat "$SAMPLE"/reports/RP*.STD | LC_ALL=C sort > BYSTAR.STD
biascor BYSTAR.STD BYSTAR.COR BYSTAR.DIF > /dev/null 2>&1 || echo "biascor on BYSTAR.STD failed"
echo "corrections of the observers over all reports, by star and date (BYSTAR.DIF):"
cat BYSTAR.DIF
