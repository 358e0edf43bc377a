# Step: the database commands on the merged sample observations: the watch list, one star's
# newest observations, and the types of the stars the database holds.
cp "$SAMPLE/LAPSE.LST" "${SYS2}LAPSE.LST"
echo "== watch list (${SYS2}LAPSE.LST): stars without an observation in the 7 days to 20261215"
lapse 20261215 7
echo "(none: every listed star was observed in that week)"
echo "== the same list on 20261231, 14 days back: each star with its last observation"
# Display names hold Greek letters as Shift-JIS glyphs; on a UTF-8 terminal they are written
# in UTF-8, each followed by a blank so that the columns stay (PC98_CONSOLE=sjis keeps the bytes).
lapse 20261231 14
echo "== and as lastdate lines (star name, date of the last observation)"
lapsedate 20261231 14
echo "== the newest observations of CYGSS since 20261201 (stobs)"
stobs CYGSS 20261201
echo "== the stars of the database and their variable types"
allstars | showtype
echo "== stars without a type in VARTYPE"
allstars | typemiss
