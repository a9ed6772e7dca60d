#!/usr/bin/python3
"""Reads one sheet with xlrd and prints the table the configurator must build from it.

Usage: xlrd_cells.py WORKBOOK SHEET
Prints a JSON list: one object per data row, column title -> cell text.
Exits 1 with the error on standard error when xlrd cannot give the table.
"""
import json
import sys

import xlrd


def text(cell):
    if cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
        return repr(float(cell.value))
    if cell.ctype in (xlrd.XL_CELL_BOOLEAN, xlrd.XL_CELL_ERROR):
        return str(int(cell.value))
    if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
        return ""
    return cell.value


def filled(cell):
    return not (cell.value == "" or cell.value == 0)


def table(path, name):
    book = xlrd.open_workbook(path, on_demand=True)
    sheet = book.sheet_by_name(name)
    rows, cols = sheet.nrows, sheet.ncols
    if rows == 0 or cols == 0:
        raise ValueError("no rows or no columns")
    y, x = rows - 1, cols - 1
    found = False
    for r in range(rows):
        for c in range(cols):
            if filled(sheet.cell(r, c)):
                y, x, found = r, c, True
                break
        if found:
            break
    end = y + 1
    while end < rows and filled(sheet.cell(end, x)):
        end += 1
    titles = [text(sheet.cell(y, c)) for c in range(x, cols)]
    out = []
    for r in range(y + 1, end):
        row = {}
        for c in range(x, cols):
            row[titles[c - x]] = text(sheet.cell(r, c))
        out.append(row)
    book.release_resources()
    return out


if __name__ == "__main__":
    try:
        result = table(sys.argv[1], sys.argv[2])
    except Exception as e:  # the caller only needs to know that xlrd refused
        sys.stderr.write("%s: %s\n" % (type(e).__name__, e))
        sys.exit(1)
    sys.stdout.write(json.dumps(result, ensure_ascii=False, separators=(",", ":")))
