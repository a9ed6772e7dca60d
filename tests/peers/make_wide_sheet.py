#!/usr/bin/python3
"""Writes a device-library workbook with many columns (openpyxl).

Usage: make_wide_sheet.py COLUMNS ROWS OUT.xlsx
The sheet "DEVICES" has the library's titles first, then numbered ones up to COLUMNS, and
ROWS device rows filled across every column.
"""
import sys

import openpyxl

columns, rows, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
titles = ["NAME", "CODE", "TYPE", "SET", "STATE", "MIN", "MAX", "STEP", "OPT", "INST"]
titles += ["C%d" % i for i in range(columns - len(titles))]
book = openpyxl.Workbook()
sheet = book.active
sheet.title = "DEVICES"
sheet.append(titles[:columns])
for r in range(rows):
    sheet.append(["Dev%d" % r, "X"] + ["v"] * (columns - 2))
book.save(out)
