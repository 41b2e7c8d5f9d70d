#!/usr/bin/python3
"""Writes the broken and the odd-but-readable workbooks of malformed/. Standard library only:

    /usr/bin/python3 tests/data/xlsx/make_malformed.py

A file whose name starts with "readable-" is unusual but must be read; every other file must be
refused with a clear message. The archives are built byte by byte, so that sizes, checksums
and flags can be made to lie.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "malformed")

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"

CONTENT_TYPES = (
    '<?xml version="1.0" encoding="UTF-8"?>'
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    '<Default Extension="xml" ContentType="application/xml"/>'
    '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
    '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
    '</Types>')
ROOT_RELS = (f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG}">'
             f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/>'
             '</Relationships>')
WORKBOOK = (f'<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="{MAIN}" xmlns:r="{REL}">'
            '<sheets><sheet name="Cekovi" sheetId="1" r:id="rId1"/></sheets></workbook>')
WORKBOOK_RELS = (f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PKG}">'
                 f'<Relationship Id="rId1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/>'
                 f'<Relationship Id="rId2" Type="{REL}/sharedStrings" Target="sharedStrings.xml"/>'
                 f'<Relationship Id="rId3" Type="{REL}/styles" Target="styles.xml"/>'
                 '</Relationships>')
SHARED = (f'<?xml version="1.0" encoding="UTF-8"?><sst xmlns="{MAIN}" count="2" uniqueCount="2">'
          '<si><t>Firma</t></si><si><t>Iznos</t></si></sst>')
STYLES = (f'<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="{MAIN}">'
          '<numFmts count="1"><numFmt numFmtId="164" formatCode="dd.mm.yyyy"/></numFmts>'
          '<cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs></styleSheet>')


def sheet(rows, head=""):
    return (f'<?xml version="1.0" encoding="UTF-8"?>{head}<worksheet xmlns="{MAIN}">'
            f'<sheetData>{rows}</sheetData></worksheet>')


SHEET = sheet('<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>'
              '<row r="2"><c r="A2" t="inlineStr"><is><t>ACME</t></is></c><c r="B2"><v>12.5</v></c>'
              '<c r="C2" s="1"><v>45366</v></c></row>')


def parts(**changes):
    """The good workbook's parts; a keyword replaces a part (None leaves it out)."""
    p = {
        "[Content_Types].xml": CONTENT_TYPES,
        "_rels/.rels": ROOT_RELS,
        "xl/workbook.xml": WORKBOOK,
        "xl/_rels/workbook.xml.rels": WORKBOOK_RELS,
        "xl/worksheets/sheet1.xml": SHEET,
        "xl/sharedStrings.xml": SHARED,
        "xl/styles.xml": STYLES,
    }
    names = {"types": "[Content_Types].xml", "root_rels": "_rels/.rels", "workbook": "xl/workbook.xml",
             "workbook_rels": "xl/_rels/workbook.xml.rels", "sheet": "xl/worksheets/sheet1.xml",
             "shared": "xl/sharedStrings.xml", "styles": "xl/styles.xml"}
    for key, value in changes.items():
        name = names[key]
        if value is None:
            del p[name]
        else:
            p[name] = value
    return [(name, data) for name, data in p.items()]


def archive(entries):
    """entries: (name, data) or (name, data, options) with options size, crc, method, flags, raw."""
    local = bytearray()
    central = bytearray()
    for entry in entries:
        name, data = entry[0], entry[1]
        opts = entry[2] if len(entry) > 2 else {}
        if isinstance(data, str):
            data = data.encode("utf-8")
        name_b = name.encode("utf-8")
        method = opts.get("method", 8)
        if "raw" in opts:
            body = opts["raw"]
        elif method == 8:
            c = zlib.compressobj(9, zlib.DEFLATED, -15)
            body = c.compress(data) + c.flush()
        else:
            body = data
        crc = opts.get("crc", zlib.crc32(data) & 0xFFFFFFFF)
        size = opts.get("size", len(data))
        flags = opts.get("flags", 0x800)
        offset = len(local)
        fields = (20, flags, method, 0, 0x5821, crc, len(body), size, len(name_b), 0)
        local += struct.pack("<IHHHHHIIIHH", 0x04034B50, *fields) + name_b + body
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, *fields[:9], 0, 0, 0, 0, 0,
                               offset) + name_b
    eocd = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central),
                       len(local), 0)
    return bytes(local + central + eocd)


def write(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def nested(depth, inner=""):
    return "<x>" * depth + inner + "</x>" * depth


LAUGHS = ('<!DOCTYPE worksheet [<!ENTITY a "hahahahahahahahahahaha">'
          + "".join(f'<!ENTITY {chr(98 + i)} "{("&" + chr(97 + i) + ";") * 10}">' for i in range(9))
          + ']>')


def main():
    os.makedirs(OUT, exist_ok=True)
    for f in os.listdir(OUT):
        if f.endswith(".xlsx"):
            os.remove(os.path.join(OUT, f))
    good = archive(parts())

    # Not a workbook at all.
    write("prazan-fajl.xlsx", b"")
    write("nije-zip.xlsx", b"Firma;Iznos\r\nACME;12,50\r\n")
    write("stari-xls-format.xlsx", bytes.fromhex("D0CF11E0A1B11AE1") + bytes(504))
    write("odsecen-zip-pola.xlsx", good[: len(good) // 2])
    write("odsecen-zip-kraj.xlsx", good[:-10])
    write("zip-bez-sveske.xlsx", archive([("word/document.xml", "<document/>")]))
    write("prazan-zip.xlsx", archive([]))

    # Broken XML, one part at a time.
    roots = {"root_rels": ("Relationships", PKG), "workbook": ("workbook", MAIN),
             "workbook_rels": ("Relationships", PKG), "sheet": ("worksheet", MAIN),
             "shared": ("sst", MAIN), "styles": ("styleSheet", MAIN)}
    for key, (root, ns) in roots.items():
        write(f"los-xml-{key.replace('_', '-')}.xlsx",
              archive(parts(**{key: f'<{root} xmlns="{ns}"><x a="1" a="2"></{root}>'})))
    write("odsecen-xml-list.xlsx", archive(parts(sheet=SHEET[: len(SHEET) - 40])))
    write("pogresan-koren-lista.xlsx", archive(parts(sheet=SHARED)))
    write("xml-kodiranje-lose.xlsx", archive(parts(sheet=SHEET.encode("utf-8").replace(b"ACME", b"AC\xff\xfeE"))))

    # Missing parts.
    write("bez-lista.xlsx", archive(parts(sheet=None)))
    write("bez-deljenih-tekstova.xlsx", archive(parts(shared=None)))
    write("sveska-bez-listova.xlsx", archive(parts(
        workbook=f'<workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets/></workbook>')))
    write("veza-ka-nepostojecem-listu.xlsx", archive(parts(
        workbook=f'<workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets><sheet name="A" sheetId="1" r:id="rId9"/></sheets></workbook>')))
    write("veza-van-paketa.xlsx", archive(parts(
        workbook_rels=WORKBOOK_RELS.replace("worksheets/sheet1.xml", "../../../etc/passwd"))))
    write("samo-grafikon.xlsx", archive(parts(
        workbook_rels=WORKBOOK_RELS.replace(f"{REL}/worksheet", f"{REL}/chartsheet"))))

    # Wrong values and attributes in cells.
    def cells(xml):
        return archive(parts(sheet=sheet(xml)))
    write("tekst-indeks-van-opsega.xlsx", cells('<row r="1"><c r="A1" t="s"><v>2</v></c></row>'))
    write("tekst-indeks-negativan.xlsx", cells('<row r="1"><c r="A1" t="s"><v>-1</v></c></row>'))
    write("tekst-indeks-nije-broj.xlsx", cells('<row r="1"><c r="A1" t="s"><v>jedan</v></c></row>'))
    write("nepoznata-vrsta-celije.xlsx", cells('<row r="1"><c r="A1" t="zz"><v>1</v></c></row>'))
    write("broj-nije-broj.xlsx", cells('<row r="1"><c r="A1"><v>12,5abc</v></c></row>'))
    write("broj-beskonacan.xlsx", cells('<row r="1"><c r="A1"><v>1e999</v></c></row>'))
    write("broj-nan.xlsx", cells('<row r="1"><c r="A1"><v>nan</v></c></row>'))
    write("logicka-vrednost-losa.xlsx", cells('<row r="1"><c r="A1" t="b"><v>7</v></c></row>'))
    write("iso-datum-los.xlsx", cells('<row r="1"><c r="A1" t="d"><v>2024-13-45</v></c></row>'))
    write("format-celije-nije-broj.xlsx", cells('<row r="1"><c r="A1" s="x"><v>1</v></c></row>'))
    write("adresa-celije-obrnuta.xlsx", cells('<row r="1"><c r="1A"><v>1</v></c></row>'))
    write("adresa-celije-negativna.xlsx", cells('<row r="1"><c r="A-5"><v>1</v></c></row>'))
    write("adresa-celije-smece.xlsx", cells('<row r="1"><c r="A1;DROP"><v>1</v></c></row>'))
    write("adresa-celije-drugi-red.xlsx", cells('<row r="1"><c r="A2"><v>1</v></c></row>'))
    write("red-prevelik.xlsx", cells('<row r="1048577"><c r="A1048577"><v>1</v></c></row>'))
    write("red-ogroman.xlsx", cells('<row r="99999999999999999999"><c><v>1</v></c></row>'))
    write("red-nula.xlsx", cells('<row r="0"><c><v>1</v></c></row>'))
    write("kolona-prevelika.xlsx", cells('<row r="1"><c r="XFE1"><v>1</v></c></row>'))
    write("kolona-ogromna.xlsx", cells('<row r="1"><c r="ZZZZZZZZZZZZ1"><v>1</v></c></row>'))
    write("previse-kolona-bez-adrese.xlsx", cells('<row r="1"><c r="XFD1"><v>1</v></c><c><v>2</v></c></row>'))
    write("broj-reda-smece.xlsx", cells('<row r="x"><c><v>1</v></c></row>'))
    write("predugacak-tekst-u-celiji.xlsx", cells(
        '<row r="1"><c r="A1" t="inlineStr"><is><t>' + "x" * 40000 + "</t></is></c></row>"))
    write("predugacak-tekst-u-delovima.xlsx", cells(
        '<row r="1"><c r="A1" t="inlineStr"><is>' + "<r><t>" + "y" * 20000 + "</t></r>" * 1
        + "<r><t>" + "z" * 20000 + "</t></r></is></c></row>"))
    write("predugacak-deljeni-tekst.xlsx", archive(parts(
        shared=f'<sst xmlns="{MAIN}"><si><t>' + "x" * 40000 + "</t></si><si><t>b</t></si></sst>")))
    write("predugacka-formula-str.xlsx", cells('<row r="1"><c r="A1" t="str"><f>A2</f><v>' + "w" * 40000 + "</v></c></row>"))

    # Nesting, DTDs and entities.
    write("duboko-ugnjezdeno-list.xlsx", cells('<row r="1"><c r="A1"><v>1</v>' + nested(200) + "</c></row>"))
    write("duboko-ugnjezdeno-tekstovi.xlsx", archive(parts(
        shared=f'<sst xmlns="{MAIN}"><si>' + nested(500, "<t>a</t>") + "</si></sst>")))
    write("milijarda-smeha.xlsx", archive(parts(sheet=sheet(
        '<row r="1"><c r="A1" t="inlineStr"><is><t>&j;</t></is></c></row>', LAUGHS))))
    write("spoljni-entitet.xlsx", archive(parts(workbook=(
        '<?xml version="1.0"?><!DOCTYPE workbook [<!ENTITY x SYSTEM "file:///etc/passwd">]>'
        f'<workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets><sheet name="&x;" sheetId="1" r:id="rId1"/></sheets></workbook>'))))
    write("dtd-u-vezama.xlsx", archive(parts(root_rels=ROOT_RELS.replace(
        "<Relationships", '<!DOCTYPE Relationships SYSTEM "http://example.invalid/x.dtd"><Relationships', 1))))
    write("nedeklarisan-entitet.xlsx", cells('<row r="1"><c r="A1" t="inlineStr"><is><t>&nema;</t></is></c></row>'))

    # Archives that lie or that inflate without end.
    bomb = sheet('<row r="1"><c r="A1"><v>1</v></c></row>' + " " * (8 * 1024 * 1024))
    write("zip-bomba.xlsx", archive(parts(sheet=None) + [("xl/worksheets/sheet1.xml", bomb)]))
    write("zip-bomba-lazna-velicina.xlsx", archive(
        parts(sheet=None) + [("xl/worksheets/sheet1.xml", bomb, {"size": 2000})]))
    write("zip-bomba-deljeni-tekstovi.xlsx", archive(parts(shared=None) + [(
        "xl/sharedStrings.xml", f'<sst xmlns="{MAIN}">' + "<si/>" * (2 * 1024 * 1024) + "</sst>", {"size": 500})]))
    write("lazna-velicina-veca.xlsx", archive(
        parts(sheet=None) + [("xl/worksheets/sheet1.xml", SHEET, {"size": 200 * 1024 * 1024})]))
    write("lazna-velicina-manja.xlsx", archive(
        parts(sheet=None) + [("xl/worksheets/sheet1.xml", SHEET, {"size": 100})]))
    write("pogresan-crc.xlsx", archive(parts(sheet=None) + [("xl/worksheets/sheet1.xml", SHEET, {"crc": 1234})]))
    write("sifrovan-deo.xlsx", archive(parts(sheet=None) + [("xl/worksheets/sheet1.xml", SHEET, {"flags": 0x801})]))
    write("nepoznata-kompresija.xlsx", archive(parts(sheet=None) + [("xl/worksheets/sheet1.xml", SHEET, {"method": 99})]))
    write("pokvaren-deflate.xlsx", archive(parts(sheet=None) + [(
        "xl/worksheets/sheet1.xml", SHEET, {"raw": b"\xff" * 64})]))

    # Unusual, but readable.
    def readable(name, **changes):
        write("readable-" + name + ".xlsx", archive(parts(**changes)))
    readable("bez-adresa", sheet=sheet('<row><c t="inlineStr"><is><t>a</t></is></c><c><v>2</v></c></row>'
                                         '<row><c r="C2"><v>3</v></c><c><v>4</v></c></row>'))
    readable("neuredjen", sheet=sheet('<row r="3"><c r="B3"><v>2</v></c><c r="A3"><v>1</v></c></row>'
                                        '<row r="1"><c r="A1"><v>5</v></c><c r="A1"><v>6</v></c></row>'))
    readable("bogat-tekst", shared=(
        f'<sst xmlns="{MAIN}"><si><r><rPr><b/></rPr><t>Deo</t></r><r><t xml:space="preserve"> drugi</t></r>'
        '<rPh sb="0" eb="1"><t>FONETSKI</t></rPh></si><si><t>a_x000D__x000A_b _x005F_x0041_ &amp; &lt;</t></si></sst>'),
        sheet=sheet('<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>'))
    readable("bez-veza-sveske", workbook_rels=None)
    readable("formula-bez-vrednosti", sheet=sheet('<row r="1"><c r="A1"><f>1+2</f></c><c r="B1" t="str"><f>A1</f><v>3</v></c></row>'))
    readable("format-van-opsega", sheet=sheet('<row r="1"><c r="A1" s="99"><v>45366</v></c></row>'))
    readable("iso-datum", sheet=sheet('<row r="1"><c r="A1" t="d"><v>2024-03-15T00:00:00</v></c></row>'))
    readable("prazan-list", sheet=f'<worksheet xmlns="{MAIN}"/>')
    # Every part stored without compression (also a seed whose XML a fuzzer can change directly).
    write("readable-nesazet.xlsx", archive([(n, d, {"method": 0}) for n, d in parts()]))
    write("readable-prvi-list-grafikon.xlsx", archive(parts(
        workbook=(f'<workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets><sheet name="Grafikon" sheetId="1" r:id="rId4"/>'
                  '<sheet name="Podaci" sheetId="2" r:id="rId1"/></sheets></workbook>'),
        workbook_rels=WORKBOOK_RELS.replace("</Relationships>",
                                            f'<Relationship Id="rId4" Type="{REL}/chartsheet" Target="chartsheets/sheet1.xml"/></Relationships>'))))


if __name__ == "__main__":
    main()
