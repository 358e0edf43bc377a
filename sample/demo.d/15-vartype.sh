# Step: the demo's system directory, and VARTYPE there with the variable types of the sample
# stars, set one by one with classify (the only program that writes VARTYPE).
mkdir -p "$SYS2"
echo "== VARTYPE in $SYS2: the types of the sample stars"
newdb "${SYS2}VARTYPE" >/dev/null
while read -r name type; do
  classify "$name" "$type"
done < "$SAMPLE/reports/TYPES.LST"
echo "classify set $(wc -l < "$SAMPLE/reports/TYPES.LST") types; setting one again replaces it:"
classify CYGSS UGSS
showtype CYGSS UMASU
