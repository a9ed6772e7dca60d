#!/usr/bin/python3
"""Writes the workbook fixtures of the workbook-reader tests into a folder.

Usage: make_workbooks.py OUTDIR

Pairs written by independent writers (xlwt for .xls, openpyxl for .xlsx) hold the same
sheets; the raw_* files are built record by record (BIFF8 inside xlwt's compound-file
writer, or XML parts inside a zip) to reach records and markup the writers never emit;
bad_* files are damaged on purpose.
"""
import datetime
import os
import struct
import sys
import zipfile

import openpyxl
import xlwt
from xlwt.CompoundDoc import XlsDoc

OUT = sys.argv[1]


def path(name):
    return os.path.join(OUT, name)


# ---------------------------------------------------------------- same sheets, two writers

ERRORS = ["#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"]
# xlwt's own text-to-code table is wrong for some of these, so it gets the codes.
ERROR_CODES = {"#NULL!": 0, "#DIV/0!": 7, "#VALUE!": 15, "#REF!": 23, "#NAME?": 29, "#NUM!": 36, "#N/A": 42}


def library_sheet():
    """(row, col, value) triples; None marks a formatted blank cell."""
    cells = [
        (1, 0, 0),            # a zero before the title row is passed over
        (1, 1, ""),
        (2, 2, "NAME"), (2, 3, "CODE"), (2, 4, "TYPE"), (2, 5, "CODE"),
        (2, 7, "ИМЯ"), (2, 8, 1.0),
        (0, 9, None),         # formatted blank: no value
    ]
    values = [
        ["PARA", "light", 1, 0.5, "x", "Свет в зале"],
        ["lamp", "dim,  rgb", 150, -2.5, True, "Лампа"],
        ["num", 1e16, 1.5e-05, -3.0, 0.0001, 1e22],
        ["big", 1 / 3, 1e-05, 2 ** 53, -1e300, 12345.678],
        ["bools", False, True, 0, "", "0"],
        ["date", datetime.datetime(2020, 1, 1, 12, 0), datetime.date(1999, 12, 31), 0.01, 12.34, -5],
    ]
    row = 3
    for vals in values:
        for i, v in enumerate(vals):
            cells.append((row, 2 + i if i < 4 else 3 + i, v))
        cells.append((row, 0, "left of the table"))
        row += 1
    for i, e in enumerate(ERRORS):
        cells.append((row, 2, "err%d" % i))
        cells.append((row, 4, ("error", e)))
        row += 1
    cells.append((row, 2, "wide"))
    cells.append((row, 10, "past the last title"))
    row += 1
    end = row
    cells.append((end, 3, "first column empty: the table ends"))
    cells.append((end + 1, 2, "ignored"))
    cells.append((end + 3, 11, None))
    return cells


def long_strings_sheet():
    cells = [(0, 0, "KEY"), (0, 1, "TEXT")]
    for i in range(400):
        if i % 3 == 0:
            t = ("Строка %d " % i) * (i % 50 + 1)
        elif i % 3 == 1:
            t = ("line %d " % i) * (i % 70 + 1)
        else:
            t = "x" * (9000 + i)  # longer than one record
        cells.append((i + 1, 0, "k%d" % i))
        cells.append((i + 1, 1, t))
    return cells


def zeros_sheet():
    return [(0, 0, 0), (0, 1, False), (1, 0, ""), (2, 2, 0.0), (3, 1, ("error", "#NULL!"))]


SHEETS = [
    ("DEVICES", library_sheet()),
    ("Устройства", [(0, 0, "A"), (0, 1, "B"), (1, 0, "один"), (1, 1, 2), (2, 0, "три")]),
    ("Long", long_strings_sheet()),
    ("Zeros", zeros_sheet()),
    ("Blank", [(3, 3, None)]),
    ("Merged", [(0, 0, "A"), (1, 0, "x")]),  # merged over A3:E4 below
    ("Empty", []),
]


def write_xls(filename):
    wb = xlwt.Workbook(encoding="utf-8")
    date_style = xlwt.easyxf(num_format_str="YYYY-MM-DD hh:mm")
    blank_style = xlwt.easyxf("pattern: pattern solid;")
    for name, cells in SHEETS:
        ws = wb.add_sheet(name)
        for r, c, v in cells:
            if v is None:
                ws.write(r, c, None, blank_style)
            elif isinstance(v, tuple):
                ws.row(r).set_cell_error(c, ERROR_CODES[v[1]])
            elif isinstance(v, (datetime.date, datetime.datetime)):
                ws.write(r, c, v, date_style)
            else:
                ws.write(r, c, v)
        if name == "Blank":
            ws.write_merge(5, 6, 5, 6, None, blank_style)
        if name == "Merged":
            ws.merge(2, 3, 0, 4)
    wb.save(filename)


def write_xlsx(filename):
    from openpyxl.styles import PatternFill
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    fill = PatternFill("solid", fgColor="FFFF00")
    for name, cells in SHEETS:
        ws = wb.create_sheet(name)
        for r, c, v in cells:
            cell = ws.cell(row=r + 1, column=c + 1)
            if v is None:
                cell.fill = fill
            elif isinstance(v, tuple):
                cell.value = v[1]
                cell.data_type = "e"
            elif isinstance(v, datetime.datetime):
                cell.value = v
                cell.number_format = "yyyy-mm-dd hh:mm"
            elif isinstance(v, datetime.date):
                cell.value = v
            else:
                cell.value = v
        if name == "Merged":
            ws.merge_cells(start_row=3, start_column=1, end_row=4, end_column=5)
    wb.save(filename)


# ---------------------------------------------------------------- BIFF8 record by record

def rec(rtype, data=b""):
    return struct.pack("<HH", rtype, len(data)) + data


def bof(kind):
    return rec(0x0809, struct.pack("<HHHHII", 0x0600, kind, 0x0DBB, 0x07CC, 0x41, 0x06))


EOF_REC = rec(0x000A)


def ustr(s, lenlen=2, rich=None, phonetic=b""):
    wide = any(ord(ch) > 255 for ch in s)
    flags = (1 if wide else 0) | (8 if rich else 0) | (4 if phonetic else 0)
    out = struct.pack("<B" if lenlen == 1 else "<H", len(s)) + bytes([flags])
    if rich:
        out += struct.pack("<H", len(rich))
    if phonetic:
        out += struct.pack("<I", len(phonetic))
    out += s.encode("utf-16-le" if wide else "latin-1")
    for a, b in rich or []:
        out += struct.pack("<HH", a, b)
    return out + phonetic


def cell(rtype, r, c, payload):
    return rec(rtype, struct.pack("<HHH", r, c, 15) + payload)


def number(r, c, d):
    return cell(0x0203, r, c, struct.pack("<d", d))


def label(r, c, s):
    return cell(0x0204, r, c, ustr(s))


def rk(r, c, raw):
    return cell(0x027E, r, c, struct.pack("<I", raw))


def rk_float(d, x100=False):
    hi = struct.unpack("<Q", struct.pack("<d", d))[0] >> 32
    return (hi & 0xFFFFFFFC) | (1 if x100 else 0)


def rk_int(i, x100=False):
    return ((i << 2) & 0xFFFFFFFF) | 2 | (1 if x100 else 0)


def formula(r, c, result8):
    return cell(0x0006, r, c, result8 + struct.pack("<HIH", 0, 0, 3) + b"\x1e\x01\x00")


def special(kind, value=0):
    return struct.pack("<BBBBHH", kind, 0, value, 0, 0, 0xFFFF)


def string_rec(s):
    return rec(0x0207, ustr(s))


def sst(strings):
    body = struct.pack("<II", len(strings), len(strings)) + b"".join(strings)
    return rec(0x00FC, body)


def formatting_records():
    """The font, number-format, XF and style records of an xlwt workbook: readers look up
    the XF of every cell."""
    wb = xlwt.Workbook()
    wb.add_sheet("x")
    data = wb.get_biff_data()
    out, pos = b"", 0
    while pos < len(data):
        rtype, size = struct.unpack_from("<HH", data, pos)
        if rtype in (0x0031, 0x041E, 0x00E0, 0x0293):
            out += data[pos:pos + 4 + size]
        if rtype == 0x000A:
            break
        pos += 4 + size
    return out


def book(sheets, globals_extra=b""):
    """sheets: list of (name, sheet type, body records). Positions are filled in here."""
    head = bof(0x0005) + formatting_records() + globals_extra
    sizes = [len(rec(0x0085, struct.pack("<IBB", 0, 0, t) + ustr(n, 1))) for n, t, _ in sheets]
    pos = len(head) + sum(sizes) + len(EOF_REC)
    bound = b""
    bodies = b""
    for name, stype, body in sheets:
        bound += rec(0x0085, struct.pack("<IBB", pos, 0, stype) + ustr(name, 1))
        sheet = bof(0x0010) + body + EOF_REC
        bodies += sheet
        pos += len(sheet)
    return head + bound + EOF_REC + bodies


def save_stream(filename, stream):
    XlsDoc().save(filename, stream)


def raw_records():
    sst_strings = [ustr("SST"), ustr("rich текст", rich=[(0, 1), (4, 2)], phonetic=b"\x01\x02\x03\x04\x05\x06")]
    rows = [
        label(0, 0, "KEY") + label(0, 1, "ЗНАЧЕНИЕ") + label(0, 2, "C") + label(0, 3, "D"),
        label(1, 0, "num") + number(1, 1, 2.5),
        label(2, 0, "rk-int") + rk(2, 1, rk_int(150)),
        label(3, 0, "rk-int100") + rk(3, 1, rk_int(12345, True)),
        label(4, 0, "rk-float") + rk(4, 1, rk_float(0.5)),
        label(5, 0, "rk-float100") + rk(5, 1, rk_float(12.5, True)),
        label(6, 0, "rk-neg") + rk(6, 1, rk_int(-7)),
        label(7, 0, "mulrk") + cell(0x00BD, 7, 1, b"")[:4] + b"",  # replaced below
        label(8, 0, "f-num") + formula(8, 1, struct.pack("<d", 42.0)),
        label(9, 0, "f-str") + formula(9, 1, special(0)) + string_rec("формула"),
        label(10, 0, "f-str-shared") + formula(10, 1, special(0))
        + rec(0x04BC, struct.pack("<HHBBBBH", 10, 10, 1, 1, 0, 1, 0)) + string_rec("shared"),
        label(11, 0, "f-bool") + formula(11, 1, special(1, 1)),
        label(12, 0, "f-err") + formula(12, 1, special(2, 7)),
        label(13, 0, "f-empty") + formula(13, 1, special(3)),
        label(14, 0, "boolerr") + cell(0x0205, 14, 1, b"\x01\x00") + cell(0x0205, 14, 2, b"\x2a\x01"),
        label(15, 0, "label-wide") + label(15, 1, "Датчик движения"),
        label(16, 0, "rstring") + cell(0x00D6, 16, 1, ustr("rich") + struct.pack("<HHH", 1, 0, 1)),
        label(17, 0, "sst") + cell(0x00FD, 17, 1, struct.pack("<I", 0)) + cell(0x00FD, 17, 2, struct.pack("<I", 1)),
        label(18, 0, "blank") + cell(0x0201, 18, 1, b"")
        + rec(0x00BE, struct.pack("<HH", 18, 4) + struct.pack("<HHHH", 15, 15, 15, 15) + struct.pack("<H", 7)),
        label(19, 0, "date") + number(19, 1, 43831.5) + number(19, 2, -0.0) + number(19, 3, 1e-300),
        # an embedded chart: its records are not cells of the sheet
        bof(0x0020) + number(60, 60, 1.0) + EOF_REC,
        label(20, 0, "after-chart") + number(20, 1, 1.0),
        cell(0x0201, 40, 0, b"") + cell(0x0201, 3, 20, b""),
        label(22, 0, "below the end"),
    ]
    mulrk = rec(0x00BD, struct.pack("<HH", 7, 1) + struct.pack("<HI", 15, rk_int(1))
                + struct.pack("<HI", 15, rk_int(250, True)) + struct.pack("<HI", 15, rk_float(-0.25))
                + struct.pack("<H", 3))
    rows[7] = label(7, 0, "mulrk") + mulrk
    body = b"".join(rows)
    stream = book([("Cells", 0, body), ("Chart1", 2, b"")], globals_extra=sst(sst_strings))
    save_stream(path("raw_records.xls"), stream)
    return body


def continued(record_type, first, pieces):
    """One record followed by CONTINUE records with the given data pieces."""
    return rec(record_type, first) + b"".join(rec(0x003C, p) for p in pieces)


def raw_continue():
    # A STRING record continued, switching from one-byte to two-byte characters.
    part1 = struct.pack("<HB", 8, 0) + b"abcd"
    part2 = b"\x01" + "жзий".encode("utf-16-le")
    body = (label(0, 0, "KEY") + label(0, 1, "V")
            + label(1, 0, "string") + formula(1, 1, special(0)) + continued(0x0207, part1, [part2])
            + label(2, 0, "label") + continued(0x0204, struct.pack("<HHH", 2, 1, 15) + struct.pack("<HB", 6, 1)
                                                + "Да".encode("utf-16-le"), [b"\x00" + b"-yes"]))
    # An SST whose second string is split between the record and its CONTINUE, and whose
    # rich-text runs of the third string spill into the next CONTINUE.
    s2 = "Ш" * 10
    first = (struct.pack("<II", 3, 3) + ustr("one") + struct.pack("<HB", 10, 1) + s2[:3].encode("utf-16-le"))
    second = b"\x00" + b"" + ("Ш" * 0).encode() + b""  # placeholder, built below
    second = b"\x01" + s2[3:].encode("utf-16-le") + struct.pack("<HBH", 3, 8, 2) + b"two" + struct.pack("<HH", 0, 1)
    third = struct.pack("<HH", 2, 1)
    body += label(3, 0, "sst") + cell(0x00FD, 3, 1, struct.pack("<I", 1))
    body += label(4, 0, "sst-rich") + cell(0x00FD, 4, 1, struct.pack("<I", 2))
    stream = book([("Cells", 0, body)], globals_extra=continued(0x00FC, first, [second, third]))
    save_stream(path("raw_continue.xls"), stream)


def bad_biff():
    good_body = label(0, 0, "KEY") + label(1, 0, "v")
    good = book([("Cells", 0, good_body)], globals_extra=sst([ustr("a")]))
    save_stream(path("bad_truncated.xls"), good[:-10])
    # a record that claims more bytes than the stream holds
    save_stream(path("bad_reclen.xls"), good[:-4] + struct.pack("<HH", 0x0203, 0xFFF0))
    # a string table that claims more strings than it holds
    save_stream(path("bad_sstcount.xls"), book([("Cells", 0, good_body)],
                globals_extra=rec(0x00FC, struct.pack("<II", 5, 5) + ustr("a") + ustr("b"))))
    save_stream(path("bad_sstbig.xls"), book([("Cells", 0, good_body)],
                globals_extra=rec(0x00FC, struct.pack("<II", 0xFFFFFFFF, 0xFFFFFFFF) + ustr("a"))))
    # a string whose characters run past the end of the string table
    save_stream(path("bad_sstchars.xls"), book([("Cells", 0, good_body)],
                globals_extra=rec(0x00FC, struct.pack("<IIHB", 1, 1, 500, 1) + b"ab")))
    save_stream(path("bad_sstindex.xls"), book([("Cells", 0, good_body + cell(0x00FD, 2, 0, struct.pack("<I", 9)))],
                globals_extra=sst([ustr("a")])))
    # a sheet position outside the stream
    s = bytearray(good)
    at = s.find(struct.pack("<H", 0x0085))
    s[at + 4:at + 8] = struct.pack("<I", 0x7FFFFFF0)
    save_stream(path("bad_sheetpos.xls"), bytes(s))
    save_stream(path("bad_mulrk.xls"), book([("Cells", 0, good_body + rec(0x00BD, struct.pack("<HHHIH", 2, 5, 15, 2, 9)))]))
    save_stream(path("bad_short.xls"), book([("Cells", 0, good_body + rec(0x0203, b"\x01\x00"))]))
    save_stream(path("bad_biff5.xls"), rec(0x0809, struct.pack("<HHHH", 0x0500, 5, 0, 0)) + EOF_REC)
    save_stream(path("bad_filepass.xls"), book([("Cells", 0, good_body)], globals_extra=rec(0x002F, b"\x00\x00")))
    save_stream(path("bad_noeof.xls"), book([("Cells", 0, good_body)])[:-4])


# ---------------------------------------------------------------- .xlsx part by part

CT = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
      '<Default Extension="xml" ContentType="application/xml"/></Types>')
RELS = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
        '</Relationships>')
NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'


def workbook_xml(names, extra=""):
    sheets = "".join('<sheet name="%s" sheetId="%d" r:id="rId%d"/>' % (n, i + 1, i + 1) for i, n in enumerate(names))
    return '<?xml version="1.0" encoding="UTF-8"?><workbook %s>%s<sheets>%s</sheets></workbook>' % (NS, extra, sheets)


def workbook_rels(targets, strings="sharedStrings.xml"):
    rels = "".join('<Relationship Id="rId%d" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/%s" Target="%s"/>'
                   % (i + 1, kind, t) for i, (kind, t) in enumerate(targets))
    if strings:
        rels += ('<Relationship Id="rIdS" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="%s"/>' % strings)
    return ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">%s</Relationships>' % rels)


def sheet_xml(rows):
    return '<?xml version="1.0" encoding="UTF-8"?><worksheet %s><dimension ref="A1:Z99"/><sheetData>%s</sheetData></worksheet>' % (NS, rows)


def sst_xml(items):
    return '<?xml version="1.0" encoding="UTF-8"?><sst %s count="%d" uniqueCount="%d">%s</sst>' % (NS, len(items), len(items), "".join(items))


def write_zip(filename, parts):
    with zipfile.ZipFile(filename, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts:
            z.writestr(name, data)


def package(filename, sheets, strings=None, extra_parts=(), wb_extra=""):
    """sheets: list of (name, sheetData xml)."""
    parts = [("[Content_Types].xml", CT), ("_rels/.rels", RELS),
             ("xl/workbook.xml", workbook_xml([n for n, _ in sheets], wb_extra)),
             ("xl/_rels/workbook.xml.rels", workbook_rels([("worksheet", "worksheets/sheet%d.xml" % (i + 1)) for i in range(len(sheets))],
                                                          "sharedStrings.xml" if strings is not None else None))]
    for i, (_, rows) in enumerate(sheets):
        parts.append(("xl/worksheets/sheet%d.xml" % (i + 1), sheet_xml(rows)))
    if strings is not None:
        parts.append(("xl/sharedStrings.xml", sst_xml(strings)))
    parts.extend(extra_parts)
    write_zip(path(filename), parts)


def raw_markup():
    strings = [
        "<si><t>KEY</t></si>",
        "<si><t>  padded\t\n</t></si>",
        '<si><t xml:space="preserve">  kept  </t></si>',
        '<si><r><rPr><b/></rPr><t>Rich </t></r><r><t xml:space="preserve"> text</t></r><rPh sb="0" eb="1"><t>PHONETIC</t></rPh></si>',
        "<si><t>a_x0041__x000D_b _x005F_x0042_ _x12_ _xD0B4_</t></si>",
        "<si><t>Кириллица</t></si>",
        "<si><t></t></si>",
        "<si><t>VALUE</t></si>",
    ]
    rows = (
        '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>7</v></c></row>'
        '<row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2" t="s"><v>2</v></c></row>'
        '<row r="3"><c r="A3" t="s"><v>3</v></c><c r="B3" t="s"><v>4</v></c></row>'
        '<row r="4"><c r="A4" t="s"><v>5</v></c><c r="B4" t="s"><v>6</v></c><c r="C4" s="1"/></row>'
        '<row r="5"><c r="A5" t="inlineStr"><is><t> inline </t></is></c>'
        '<c r="B5" t="inlineStr"><is><r><t>in</t></r><r><t xml:space="preserve">line run </t></r></is></c></row>'
        '<row r="6"><c r="A6" t="str"><f>"x"</f><v>  formula text  </v></c><c r="B6"><f>1+1</f><v>2</v></c></row>'
        '<row r="7"><c r="A7" t="b"><v>1</v></c><c r="B7" t="b"><v>0</v></c></row>'
        '<row r="8"><c r="A8" t="inlineStr"><is><t>errors</t></is></c><c r="B8" t="e"><v>#DIV/0!</v></c>'
        '<c r="C8" t="e"><f>NA()</f><v>#N/A</v></c><c r="D8" t="e"><v>#NULL!</v></c></row>'
        '<row><c t="inlineStr"><is><t>no refs</t></is></c><c><v>3.25</v></c><c t="s"><v>5</v></c></row>'
        '<row r="10"><c r="$A$10" t="inlineStr"><is><t>dollar</t></is></c><c r="B10"><f>A1</f></c><c r="C10" t="inlineStr"><is><t></t></is></c></row>'
        '<row r="11"><c r="A11" t="inlineStr"><is><t>numbers</t></is></c><c r="B11"><v>1E+16</v></c>'
        '<c r="C11"><v>-0</v></c><c r="D11"><v>1.5E-5</v></c><c r="E11"><v>0.1</v></c></row>'
        '<row r="12"><c r="A12" t="str"><v>  </v></c><c r="B12" t="inlineStr"><is><t>after</t></is></c></row>'
        '<row r="13"><c r="A13" t="inlineStr"><is><t>below</t></is></c></row>'
    )
    other = '<row r="2"><c r="C2"><v>0</v></c><c r="D2" t="b"><v>0</v></c><c r="E2" t="inlineStr"><is><t>T</t></is></c></row>'
    package("raw_markup.xlsx", [("Markup", rows), ("Second", other)], strings)


def raw_extras():
    """Markup xlrd does not take: ISO dates, a part path named only by the relationships."""
    rows = ('<row r="1"><c r="A1" t="inlineStr"><is><t>K</t></is></c><c r="B1" t="inlineStr"><is><t>V</t></is></c></row>'
            '<row r="2"><c r="A2" t="inlineStr"><is><t>date</t></is></c><c r="B2" t="d"><v>2020-01-01T12:00:00</v></c></row>'
            '<row r="3"><c r="A3" t="inlineStr"><is><t>early</t></is></c><c r="B3" t="d"><v>1900-01-01</v></c></row>'
            '<row r="4"><c r="A4" t="inlineStr"><is><t>time</t></is></c><c r="B4" t="d"><v>06:00:00</v></c></row>'
            '<row r="5"><c r="A5" t="s"><v>0</v></c><c r="B5" t="e"><v>#SPILL!</v></c></row>')
    parts = [("[Content_Types].xml", CT),
             ("_rels/.rels", RELS.replace("xl/workbook.xml", "/book/main.xml")),
             ("book/main.xml", workbook_xml(["Dates", "Chart"])),
             ("book/_rels/main.xml.rels",
              workbook_rels([("worksheet", "../data/s.xml"), ("chartsheet", "chart.xml")], "/book/strings/sst.xml")),
             ("data/s.xml", sheet_xml(rows)),
             ("book/chart.xml", "<chartsheet/>"),
             ("book/strings/sst.xml", sst_xml(["<si><t>spill</t></si>"]))]
    write_zip(path("raw_extras.xlsx"), parts)


def bad_xlsx():
    ok = '<row r="1"><c r="A1" t="inlineStr"><is><t>K</t></is></c></row><row r="2"><c r="A2" t="inlineStr"><is><t>v</t></is></c></row>'
    laughs = ('<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lollollollollollollollollollol">'
              '<!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">'
              '<!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">]>'
              '<worksheet %s><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>&lol3;</t></is></c></row></sheetData></worksheet>' % NS)
    package("bad_dtd.xlsx", [("S", ok)], extra_parts=())
    with zipfile.ZipFile(path("bad_dtd.xlsx"), "a") as z:
        pass
    parts = [("[Content_Types].xml", CT), ("_rels/.rels", RELS), ("xl/workbook.xml", workbook_xml(["S"])),
             ("xl/_rels/workbook.xml.rels", workbook_rels([("worksheet", "worksheets/sheet1.xml")], None))]
    write_zip(path("bad_dtd.xlsx"), parts + [("xl/worksheets/sheet1.xml", laughs)])
    write_zip(path("bad_xml.xlsx"), parts + [("xl/worksheets/sheet1.xml", sheet_xml(ok)[:-40])])
    write_zip(path("bad_nopart.xlsx"), parts)
    write_zip(path("bad_noworkbook.xlsx"), [("[Content_Types].xml", CT), ("hello.txt", "hi")])
    package("bad_ref.xlsx", [("S", ok + '<row r="3"><c r="XFE3"><v>1</v></c></row>')])
    package("bad_row.xlsx", [("S", ok + '<row r="1048577"><c><v>1</v></c></row>')])
    package("bad_rowzero.xlsx", [("S", '<row r="0"><c><v>1</v></c></row>')])
    package("bad_sstindex.xlsx", [("S", ok + '<row r="3"><c r="A3" t="s"><v>4</v></c></row>')], ["<si><t>a</t></si>"])
    package("bad_number.xlsx", [("S", ok + '<row r="3"><c r="A3"><v>1,5</v></c></row>')])
    package("bad_type.xlsx", [("S", ok + '<row r="3"><c r="A3" t="q"><v>1</v></c></row>')])
    # a sheet part that inflates beyond what any device library needs
    huge = sheet_xml(ok).replace("<sheetData>", "<sheetData>" + " " * (65 << 20))
    write_zip(path("bad_huge.xlsx"), parts + [("xl/worksheets/sheet1.xml", huge)])
    with open(path("bad_zip.xlsx"), "wb") as f:
        f.write(b"PK\x03\x04" + os.urandom(300))


def garbage():
    with open(path("garbage.xls"), "wb") as f:
        f.write(b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + bytes(range(256)) * 4)
    with open(path("garbage.txt"), "wb") as f:
        f.write("NAME;CODE\nЛампа;1\n".encode("utf-8"))
    open(path("empty.xls"), "wb").close()


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write_xls(path("library.xls"))
    write_xlsx(path("library.xlsx"))
    # the same content under a misleading extension
    with open(path("library.xls"), "rb") as src, open(path("library_xls.xlsx"), "wb") as dst:
        dst.write(src.read())
    raw_records()
    raw_continue()
    bad_biff()
    raw_markup()
    raw_extras()
    bad_xlsx()
    garbage()
