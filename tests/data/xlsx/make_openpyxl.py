#!/usr/bin/python3
"""Writes the openpyxl workbooks the reader's tests read. Run with Debian's python3:

    /usr/bin/python3 tests/data/xlsx/make_openpyxl.py
"""
import datetime
import os
import zipfile

from openpyxl import Workbook
from openpyxl.utils.datetime import CALENDAR_MAC_1904

HERE = os.path.dirname(os.path.abspath(__file__))


def fixed(wb):
    # The same bytes on every run: a fixed creation and change time.
    stamp = datetime.datetime(2024, 1, 1, 0, 0, 0)
    wb.properties.created = stamp
    wb.properties.modified = stamp
    return wb


def types():
    wb = fixed(Workbook())
    ws = wb.active
    ws.title = "Cekovi"
    # Column A: texts.
    ws["A1"] = "Firma"
    ws["A2"] = "ŠĐČĆŽ šđčćž"
    ws["A3"] = "  sa razmacima  "
    ws["A4"] = "_x0041_ nije escape"
    ws["A5"] = "red1\nred2"
    ws["A6"] = "15.03.2024."          # a date written as text
    ws["A7"] = "#N/A"                 # becomes an error cell
    # Column B: numbers.
    for row, value in enumerate([1234.56, 5, -5, 0, 0.1 + 0.2, 1e20, 12345678901, 2.5e-7], start=1):
        ws.cell(row=row, column=2, value=value)
    ws["B9"].value = 1234.5
    ws["B9"].number_format = "#,##0.00"
    # Column C: booleans and a formula (openpyxl stores no cached value for it).
    ws["C1"] = True
    ws["C2"] = False
    ws["C3"] = "=B1*2"
    # Column D: dates and look-alikes.
    ws["D1"] = datetime.date(2024, 3, 15)
    ws["D1"].number_format = "DD.MM.YYYY"
    ws["D2"] = datetime.date(2024, 12, 31)
    ws["D2"].number_format = "mm-dd-yy"               # built-in format 14
    ws["D3"] = datetime.datetime(2024, 3, 15, 13, 45)  # openpyxl's own date-time format
    ws["D4"] = 0.5
    ws["D4"].number_format = "h:mm"                    # a time of day, not a date
    ws["D5"] = 1.5
    ws["D5"].number_format = "[h]:mm"                  # elapsed time
    ws["D6"] = 45000
    ws["D6"].number_format = '"dan "0'                 # a "d" only inside quotes
    ws["D7"] = 45000
    ws["D7"].number_format = "[$-241A]d. mmmm yyyy."   # locale in brackets, then a date
    ws["D8"] = datetime.date(1900, 1, 1)
    ws["D8"].number_format = "dd.mm.yyyy"
    ws["D9"] = 45000
    ws["D9"].number_format = "mmm yy"
    # A second sheet that must not be read.
    wb.create_sheet("Drugi")["A1"] = "ne"
    wb.save(os.path.join(HERE, "openpyxl-vrste.xlsx"))


def system1904():
    wb = fixed(Workbook())
    wb.epoch = CALENDAR_MAC_1904
    ws = wb.active
    ws.title = "Cekovi"
    ws["A1"] = datetime.date(2024, 3, 15)
    ws["A1"].number_format = "dd.mm.yyyy"
    ws["A2"] = datetime.date(1904, 1, 1)
    ws["A2"].number_format = "dd.mm.yyyy"
    wb.save(os.path.join(HERE, "openpyxl-1904.xlsx"))


def sheet_order():
    """The first sheet of the workbook lives in worksheets/sheet2.xml, the second in sheet1.xml."""
    wb = fixed(Workbook())
    first = wb.active
    first.title = "Prvi"
    first["A1"] = "prvi list"
    second = wb.create_sheet("Drugi")
    second["A1"] = "drugi list"
    path = os.path.join(HERE, "openpyxl-redosled-listova.xlsx")
    wb.save(path)

    swap = {"xl/worksheets/sheet1.xml": "xl/worksheets/sheet2.xml",
            "xl/worksheets/sheet2.xml": "xl/worksheets/sheet1.xml"}
    with zipfile.ZipFile(path) as z:
        parts = [(info.filename, z.read(info.filename)) for info in z.infolist()]
    out = []
    for name, data in parts:
        if name == "xl/_rels/workbook.xml.rels":
            data = (data.replace(b"/xl/worksheets/sheet1.xml", b"@1")
                        .replace(b"/xl/worksheets/sheet2.xml", b"/xl/worksheets/sheet1.xml")
                        .replace(b"@1", b"/xl/worksheets/sheet2.xml")
                        .replace(b'"worksheets/sheet1.xml"', b'"@1"')
                        .replace(b'"worksheets/sheet2.xml"', b'"worksheets/sheet1.xml"')
                        .replace(b'"@1"', b'"worksheets/sheet2.xml"'))
        out.append((swap.get(name, name), data))
    out.sort(key=lambda p: p[0] != "[Content_Types].xml")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in out:
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)


def uvoz():
    """Workbooks of the cheque import: every row of uvoz-slucajevi.xlsx is one case, named by its
    serial number; the tests seed the firms ACME D.O.O., Beta and Šabac promet, the bank Banka
    Intesa, the unit P01 and an existing cheque AB-100."""
    def sheet(name):
        wb = fixed(Workbook())
        ws = wb.active
        ws.title = name
        return wb, ws

    wb, ws = sheet("Cekovi")
    # Columns in an order of their own, headers written loosely, one column that is not read.
    headers = ["Iznos", "Ser. broj", " Firma ", "Banka", "Jedinica", "Datum_prijema", "Datum dospeća",
               "Realizovan", "Napomena", "Br. računa"]
    ws.append(headers)
    # The template's hint row: no serial number, so it is left out.
    ws.append(["0,00", None, "Naziv firme", "Naziv banke", "Oznaka jedinice", "dd.mm.yyyy.", "dd.mm.yyyy.", "NE"])
    received, due = datetime.date(2024, 3, 1), datetime.date(2024, 3, 15)
    default = {"iznos": 1000, "firma": "ACME D.O.O.", "banka": "Banka Intesa", "jedinica": None,
               "prijem": received, "dospece": due, "real": None, "racun": "160-0000000123456-54"}
    cases = [
        ("iznos-t1", {"iznos": "1.234,56"}),
        ("iznos-t2", {"iznos": "1,234.56"}),
        ("iznos-t3", {"iznos": "1234,56"}),
        ("iznos-t4", {"iznos": "1.234"}),
        ("iznos-t5", {"iznos": "1,234"}),
        ("iznos-t6", {"iznos": "0"}),
        ("iznos-t7", {"iznos": "-5"}),
        ("iznos-t8", {"iznos": "abc"}),
        ("iznos-n1", {"iznos": 1234.56}),
        ("iznos-n2", {"iznos": 0}),
        ("iznos-n3", {"iznos": -5}),
        ("iznos-prazan", {"iznos": None}),
        ("datum-t1", {"dospece": "05.03.2024"}),
        ("datum-t2", {"dospece": " 05.03.2024. "}),
        ("datum-t3", {"dospece": "rubbish"}),
        ("prijem-prazan", {"prijem": None}),
        ("prijem-tekst", {"prijem": "1.3.2024"}),
        ("real-DA", {"real": "DA"}),
        ("real-Da", {"real": "Da"}),
        ("real-X", {"real": "X"}),
        ("real-1", {"real": 1}),
        ("real-TRUE", {"real": True}),
        ("real-NE", {"real": "NE"}),
        ("real-0", {"real": 0}),
        ("firma-razmaci", {"firma": "  acme d.o.o.  "}),
        ("firma-sabac", {"firma": "šabac promet"}),
        ("firma-nema", {"firma": "Nepostojeća"}),
        ("firma-nema-datum", {"firma": "Nepostojeća", "dospece": "rubbish"}),
        ("banka-nema", {"banka": "Nema banke"}),
        ("jedinica", {"jedinica": " p01 "}),
        ("jedinica-nema", {"jedinica": "P99"}),
        (" ab-100 ", {}),
        ("AB-100", {"firma": "Nepostojeća"}),
        ("DVA-1", {}),
        ("DVA-1", {}),
        (123456, {}),
        ("   ", {}),  # blanks only: left out
    ]
    for serial, change in cases:
        v = dict(default, **change)
        ws.append([v["iznos"], serial, v["firma"], v["banka"], v["jedinica"], v["prijem"], v["dospece"],
                   v["real"], "napomena", v["racun"]])
    for row in ws.iter_rows(min_row=3):
        for cell in row:
            if isinstance(cell.value, datetime.date):
                cell.number_format = "dd.mm.yyyy"
    wb.save(os.path.join(HERE, "uvoz-slucajevi.xlsx"))

    # No receipt, unit, account or realized column: the receipt date is the due date.
    wb, ws = sheet("Cekovi")
    ws.append(["Firma", "Banka", "serijski_broj", "Datum dospeća", "Iznos"])
    ws.append(["ACME D.O.O.", "Banka Intesa", "BP-1", datetime.date(2024, 4, 10), "1.500,00"])
    ws.append(["Beta", "Banka Intesa", "BP-2", "20.04.2024.", 2500.5])
    ws["D2"].number_format = "dd.mm.yyyy"
    wb.save(os.path.join(HERE, "uvoz-bez-prijema.xlsx"))

    # A header in capitals with a Serbian letter is not recognised.
    wb, ws = sheet("Cekovi")
    ws.append(["Firma", "Banka", "Serijski broj", "DATUM DOSPEĆA", "Iznos"])
    ws.append(["ACME D.O.O.", "Banka Intesa", "VS-1", "15.03.2024.", "100"])
    wb.save(os.path.join(HERE, "uvoz-velika-slova.xlsx"))

    # Headers and the hint row only.
    wb, ws = sheet("Cekovi")
    ws.append(["Firma", "Jedinica", "Banka", "Serijski broj", "Broj računa", "Datum prijema", "Datum dospeća",
               "Iznos", "Realizovano"])
    ws.append(["Naziv firme", "Oznaka jedinice", "Naziv banke", None, None, "dd.mm.yyyy.", "dd.mm.yyyy.",
               "0,00", "NE"])
    wb.save(os.path.join(HERE, "uvoz-bez-podataka.xlsx"))


if __name__ == "__main__":
    types()
    system1904()
    sheet_order()
    uvoz()
