# Turns BDF fonts into C++ glyph tables.
#   awk -v mode=ascii16|ascii8|kanji -v name=TABLE -f bdf2c.awk font.bdf
# ascii16: codes 0..127 from a JIS X 0201 font, 16 rows of one byte.
# ascii8:  codes 0..127 from an ISO 10646 font of 8 rows, 5Ch from the yen sign, 7Eh from the
#          overline, 60h left blank; glyphs moved one column right of the cell's edge.
# kanji:   every JIS X 0208 glyph, 16 rows of two bytes, as { code, { bytes } } rows.
function hex(s,    i, c, v) {
    v = 0
    s = toupper(s)
    for (i = 1; i <= length(s); i++) {
        c = index("0123456789ABCDEF", substr(s, i, 1)) - 1
        v = v * 16 + c
    }
    return v
}
BEGIN {
    cellw = (mode == "kanji") ? 16 : 8
    rows = (mode == "ascii8") ? 8 : 16
    shift = (mode == "ascii8") ? 1 : 0
}
$1 == "FONTBOUNDINGBOX" { fh = $3; fyo = $5; ascent = fh + fyo }
$1 == "ENCODING" { enc = $2 + 0 }
$1 == "BBX" { bw = $2; bh = $3; bxo = $4; byo = $5 }
$1 == "BITMAP" { inbits = 1; r = 0; for (i = 0; i < rows; i++) g[i] = 0; next }
$1 == "ENDCHAR" {
    inbits = 0
    code = -1
    if (mode == "kanji") code = enc
    else if (mode == "ascii16") { if (enc < 128) code = enc }
    else {
        if (enc == 165) code = 92
        else if (enc == 8254) code = 126
        else if (enc < 128 && enc != 92 && enc != 126 && enc != 96) code = enc
    }
    if (code >= 0) {
        line = ""
        for (i = 0; i < rows; i++) {
            if (mode == "kanji")
                line = line sprintf("0x%02X,0x%02X,", int(g[i] / 256), g[i] % 256)
            else
                line = line sprintf("0x%02X,", g[i])
        }
        glyph[code] = line
        if (mode == "kanji") order[n++] = code
    }
    next
}
inbits {
    top = ascent - (bh + byo)
    v = hex($1)
    # the row as a cellw-bit value, leftmost pixel in the top bit
    nbits = length($1) * 4
    while (nbits > cellw) { v = int(v / 2); nbits-- }
    while (nbits < cellw) { v = v * 2; nbits++ }
    for (i = 0; i < bxo + shift; i++) v = int(v / 2)
    y = top + r
    if (y >= 0 && y < rows) g[y] = v
    r++
    next
}
END {
    if (mode == "kanji") {
        printf "const kanjirow %s[] = {\n", name
        for (i = 0; i < n; i++) printf "    {0x%04X, {%s}},\n", order[i], glyph[order[i]]
        printf "};\n"
    } else {
        printf "const uint8_t %s[128][%d] = {\n", name, rows
        for (c = 0; c < 128; c++) {
            if (c in glyph) printf "    {%s},\n", glyph[c]
            else printf "    {0},\n"
        }
        printf "};\n"
    }
}
