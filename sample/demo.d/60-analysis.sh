# Step: the periodogram of the sample Cepheid CEPdelta, with pgfile from a report file of its
# lines (answers and keys from a script on standard input) and with pgram from the database
# (scripted mouse), each printed on the emulated hard-copy device; then the observers'
# personal differences found with biascor from one star's lines.
mkdir -p GCP
grep -h '^CEPdelta ' "$SAMPLE"/reports/RP*.STD > CEPDELTA.STD || true
echo "== periodogram of CEPdelta ($(wc -l < CEPDELTA.STD) lines) with pgfile, 2 to 10 days"
# The file name, the period range; then the keys: sensitivity N, hard copy Y, another period N.
printf 'CEPDELTA.STD\n2 10 0.01\nnyn' | PC98_GCP=GCP pgfile > pgfile.log 2>/dev/null ||
  echo "pgfile ended with status $?"
echo "pgfile's plot: GCP/GCP0001.PNG (period range on the printer, $PC98_PRN)"
if [ -f "$DB2.DBF" ]; then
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
# biascor takes each two consecutive lines of different observers as estimates of one
# brightness, so it is given one star's lines over the whole sample period in date order: the
# Mira CETomicron, which all seven observers followed, often on the same nights.
echo "== observers' personal differences from the lines of CETomicron with biascor"
grep -h '^CETomicron ' "$SAMPLE"/reports/RP*.STD | LC_ALL=C sort > CETOMICR.STD
if biascor CETOMICR.STD CETOMICR.COR CETOMICR.DIF > /dev/null 2> biascor.log; then
  echo "$(grep -c ' C$' CETOMICR.COR) of $(wc -l < CETOMICR.STD) lines corrected into CETOMICR.COR;"
  echo "the correction of each observer (and mode), its scatter and count (CETOMICR.DIF):"
  cat CETOMICR.DIF
  echo "(obsgen made the observers' estimates off by Kis +0.15, Nak -0.20, Wat +0.05, Fuj 0.00,"
  echo " Ohs -0.10, Mor +0.30 and Tak 0.00 magnitudes: each correction comes out near the opposite,"
  echo " shifted so that the corrections weighted by their counts add up to zero)"
else
  echo "biascor ended with status $?: $(tail -n 1 biascor.log)"
fi
