#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Opens a CSV file in LibreOffice Calc, headless, with the import settings given, and checks
# the cells it reads: as many on every line as the CSV's own fields, every figure a number of
# the value written (a decimal comma read as such), every day (year-month-day) a date, every
# text as written, accents and all,
# and no cell a formula. A text written to start with a word joiner (U+2060), so that no
# spreadsheet takes it for a formula, reads with it alone before the text as typed.
# Usage: readcsv.py FILE.csv SEPARATORS PROFILE-FOLDER OUT-FOLDER
import csv
import os
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

NS = {
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
}
JOINER = "\u2060"


def cell_text(cell):
    return "\n".join("".join(p.itertext()) for p in cell.findall("text:p", NS))


def calc_rows(path, separators, profile, out):
    # The tokens: separators, the quote, UTF-8, from line 1, no column types, Italian, quoted
    # fields not forced to text, no special numbers, then formulas left unevaluated as a new
    # profile leaves them.
    options = f"CSV:{separators},34,76,1,,1040,false,false,false,false,false,-1,false"
    subprocess.run(["soffice", "--headless", f"-env:UserInstallation=file://{profile}",
                    f"--infilter={options}", "--convert-to", "fods", "--outdir", out, path],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=240)
    fods = os.path.join(out, os.path.splitext(os.path.basename(path))[0] + ".fods")
    rows = []
    for row in ET.parse(fods).iter("{%s}table-row" % NS["table"]):
        cells = []
        for cell in row.findall("table:table-cell", NS):
            times = int(cell.get("{%s}number-columns-repeated" % NS["table"], "1"))
            value = (cell.get("{%s}value-type" % NS["office"]),
                     cell.get("{%s}value" % NS["office"]) or cell.get("{%s}date-value" % NS["office"]),
                     cell.get("{%s}formula" % NS["table"]), cell_text(cell))
            cells.extend([value] * min(times, 100))
        while cells and cells[-1][0] is None and not cells[-1][3]:
            cells.pop()
        rows.append(cells)  # a run of empty rows read as one: the CSV has no two blank lines
    while rows and not rows[-1]:
        rows.pop()
    return rows


def main():
    path, separators, profile, out = sys.argv[1:5]
    with open(path, encoding="utf-8-sig", newline="") as file:
        written = list(csv.reader(file, delimiter=";"))
    read = calc_rows(path, separators, profile, out)
    faults = []
    if len(read) != len(written):
        faults.append(f"{len(read)} lines read of {len(written)}")
    for number, (fields, cells) in enumerate(zip(written, read), 1):
        cells = cells + [(None, None, None, "")] * (len(fields) - len(cells))
        if len(cells) != len(fields):
            faults.append(f"line {number}: {len(cells)} cells of {len(fields)} fields: {cells}")
            continue
        for field, (kind, value, formula, text) in zip(fields, cells):
            where = f"line {number}, {field!r}"
            if formula:
                faults.append(f"{where}: read as the formula {formula}")
            elif re.fullmatch(r"[0-9]+(,[0-9]+)?", field):
                if kind != "float" or abs(float(value) - float(field.replace(",", "."))) > 1e-9:
                    faults.append(f"{where}: read as {kind} {value!r} {text!r}")
            elif re.fullmatch(r"\d{4}-\d\d-\d\d", field):
                if kind != "date" or value != field:
                    faults.append(f"{where}: read as {kind} {value!r}, not the day {field}")
            elif field and (kind != "string" or text != field):
                faults.append(f"{where}: read as {kind} {text!r}")
            elif field.startswith("'"):
                faults.append(f"{where}: an apostrophe Calc keeps as part of the text")
            elif field.startswith(JOINER) and field[1:2] not in ("=", "+", "-", "@"):
                faults.append(f"{where}: a word joiner before a text that is no formula")
    for fault in faults:
        print(f"{os.path.basename(path)} with separators {separators}: {fault}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
