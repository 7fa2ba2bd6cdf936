#!/bin/sh
# SPDX-License-Identifier: MIT
# Il registro's CSV files, the grid's and a child's page's, opened by LibreOffice Calc itself
# with a new profile's import settings (Tab, comma and semicolon) and with ';' alone.
# Usage: spreadsheet.sh WRITECSV WORKDIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
command -v soffice >/dev/null 2>&1 || { echo "skipped: no LibreOffice Calc here"; exit 77; }
work=$2
rm -rf "$work"
mkdir -p "$work/profile" "$work/out"
"$1" "$work"
status=0
for file in registro bambino; do
    for separators in 9/44/59 59; do
        # Each conversion with a profile of its own: a new one, as a new user's.
        profile=$(mktemp -d "$work/profile/XXXXXX")
        python3 "$here/readcsv.py" "$work/$file.csv" "$separators" "$profile" "$work/out" || status=1
    done
done
[ "$status" = 0 ] && echo "spreadsheet: ok"
exit "$status"
