#pragma once
#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

// A plain UTF-8 "key=value" INI file that keeps its sections and keys in order and
// every value byte for byte (no quoting, no splitting at commas).
class IniFile {
public:
    static IniFile parse(const QByteArray& bytes);
    static IniFile load(const QString& path); // a missing file is empty
    QByteArray serialize() const;
    // Replaces the file only by a complete one; false (and the old file as it was) when any
    // byte could not be written, as on a full disk.
    bool save(const QString& path) const;

    std::optional<QString> value(const QString& section, const QString& key) const;
    void setValue(const QString& section, const QString& key, const QString& value);
    // The keys of a section in file order.
    QStringList keys(const QString& section) const;
    // Removes a section with every line in it.
    void removeSection(const QString& section);

    // Puts the keys of section in the given order at its head; its other lines follow in the
    // order they had.
    void orderKeys(const QString& section, const QStringList& keys);
    // Puts the named sections, in the given order, before the other sections (lines before the
    // first section stay first).
    void orderSections(const QStringList& names);

private:
    struct Entry {
        QString key;     // empty for a line kept as it is (comment, blank)
        QString value;   // or the raw line
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };
    Section* find(const QString& name);
    const Section* find(const QString& name) const;
    std::vector<Section> sections_;
};

// The column widths the person dragged: per list (its objectName), per column.
using ColumnWidths = std::map<QString, std::map<int, int>>;
// A width a column is given from the file: 1 to 5000 pixels.
bool isColumnWidth(int width);

// Every option and remembered selection of Opcije.ini, with the defaults of a first start.
struct Options {
    // [Program]
    int ActivePage = 0; // written, never read
    int IdFirmeDef = -1;
    int DashboardFirmaId = -1;
    int IdJediniceDef = 1;
    int idBankaPMDef = 0;
    // Height, Width: the size of the window when not maximized (read only within 1..32767).
    int Height = 600;
    int Width = 840;
    int BrKopija = 2;
    bool AutoFil = true;
    bool WS = false;
    // [Opcije]
    double CekLimitMax = 5000;
    double CekLimitMin = 500;
    int Printer = 0;
    int PrinterVir = 0;
    int PrinterVirTip = 1;
    bool BrSpecUPozivu = true;
    bool OznakaUPozivu = false;
    bool KorekcijaDRealizacije = true;
    bool ProveraBanke = false;
    QString SvrhaPl = defaultSvrhaPl();
    bool GrupisanjeSpec = true;
    double DesnaMarigina = 0;
    double LevaMarigina = 0;
    int Papir = 0;
    int MaxBkpBaza = 20;
    int DaniUpozorenja = 7;
    // [Kolone]: "<list>.<column>=<width>"; a key or width that cannot be read is left out, and
    // its column keeps the program's width.
    ColumnWidths Kolone;

    // "NAPLATА ČEKOVA GRAĐANA": its sixth letter is the Cyrillic А (U+0410).
    static QString defaultSvrhaPl();
};

Options readOptions(const IniFile& ini);
void writeOptions(IniFile& ini, const Options& o, const QLocale& locale = QLocale());

// Number forms of the file: decimals as plain numbers with the regional separator, no grouping
// and never an exponent ("100000", "1234567,89"); reading accepts "," and ".".
QString formatDecimal(double v, const QLocale& locale);
std::optional<double> parseDecimal(const QString& text);

} // namespace platform
