# Step: each sample report checked with repval -W3 against the database (made in step 10) and VARTYPE (step 15),
# and merged with ingest, month by month, so that each month is checked against the ones before.
for report in "$SAMPLE"/reports/RP*.STD; do
  name=$(basename "$report")
  echo "== check $name ($(wc -l < "$report") lines) with repval -W3"
  status=0
  repval -W3 < "$report" > "$name.chk" || status=$?
  echo "findings by kind:"
  sed -e 's/^line [0-9]* //' -e 's/:.*//' -e 's/ [0-9]*$//' "$name.chk" | sort | uniq -c
  grep -E ' (error|warning) [0-9]+:' "$name.chk" || true
  echo "repval status $status (1: syntax errors; those lines are not merged)"
  echo "== merge $name with ingest"
  ingest "$report" > "$name.log"
  echo "ingest notes: $(grep -c 'new star' "$name.log" || true) new stars," \
    "$(grep -c 'mag jump' "$name.log" || true) magnitude jumps," \
    "$(grep -c '^err data' "$name.log" || true) refused lines"
  grep -E '^err data|new star|mag jump' "$name.log" || true
done
merged=$(cat "$SAMPLE"/reports/RP*.STD | repfilter 2>/dev/null | sort -u | wc -l)
echo "== the observation database now holds the $merged distinct good lines of the reports"
