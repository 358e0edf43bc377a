# Step: the bulletins of November 2026 from the merged sample reports: the CV bulletin, the
# long-period variables (September to November) and the pulsating variables (December 2025
# to November 2026), with the list files they read copied into the system directory.
for list in BLTNUG.LST BLTNPEC.LST BLTNMIRA.LST OBSER.LST; do
  cp "$SAMPLE/$list" "$SYS2$list"
done
echo "== bltn 202611: the CV bulletin (also in BLTN2611.TXT)"
bltn 202611 | tee BLTN2611.TXT
echo "== bltnmira 202611: long-period variables in ten-day bins"
bltnmira 202611 | tee MIRA2611.TXT
echo "== bltnpuls 202611: pulsating variables month by month"
bltnpuls 202611 | tee PULS2611.TXT
