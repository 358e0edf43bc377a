# Step: create the observation database and show its pages.
echo "== create the observation database"
newdb "$DB2"
echo "== its pages (an empty database holds the two sentinels)"
pagedump "$DB2.DBF" | od -c | head -5
