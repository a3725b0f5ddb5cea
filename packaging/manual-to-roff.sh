#!/bin/sh
# Turns a manual page that a program prints as text (tolv-sim --help) into a roff page:
# the headings become sections, the text under them keeps its layout.
# Usage: manual-to-roff.sh PROGRAM VERSION OUTPUT
set -eu
program=$1
version=$2
output=$3
title=$(basename "$program" | tr '[:lower:]' '[:upper:]')
"$program" --help | awk -v title="$title" -v version="$version" '
function roff(line) {
    gsub(/\\/, "\\e", line)
    gsub(/-/, "\\-", line)
    if (line ~ /^[.\047]/)
        line = "\\&" line
    return line
}
NR == 1 { printf ".TH %s 1 \"\" \"tolv-conf %s\" \"User Commands\"\n", title, version; next }
/^[A-Z][A-Z ]*$/ {
    if (kept) print ".fi"
    print ".SH " $0
    # The name line stays filled, so that whatis reads "name \- summary".
    kept = ($0 != "NAME")
    if (kept) print ".nf"
    next
}
{ sub(/^       /, ""); if (kept || $0 != "") print roff($0) }
END { if (kept) print ".fi" }' > "$output"
