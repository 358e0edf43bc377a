# Step: create the observation database and show its pages.
echo "== create the observation database"
newdb OBS
echo "== its pages (an empty database holds the two sentinels)"
pagedump OBS.DBF | od -c | head -5
