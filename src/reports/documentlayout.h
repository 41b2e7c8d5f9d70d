// The QTextDocument a part of the pages is laid out in, and what the pagination reads back from
// a laid out document.
#pragma once
#include <QFont>
#include <QSizeF>
#include <QString>
#include <QStringView>
#include <memory>

class QTextBlock;
class QTextDocument;
class QTextTable;

namespace reports {

// The resolution QTextDocument lays out for when it has no paint device of its own (that of
// the primary screen). Giving it one, such as an image, slows reading the HTML fourfold.
double layoutDpi();

// The font of the body as the template's style sheet gives it ("body { font-family: …;
// font-size: …pt; }"), taken out of the style sheet in head to become the document's default
// font: the same text, but the reader no longer copies the family and size into the format of
// every piece of text, which makes a long table about a sixth faster to lay out.
QFont takeBodyFont(QString& head);

// Qt's line breaking takes a number of one leading digit at the start of a paragraph, or after
// a line break, for two words: it would cut "1.234.567,50" after "1.", "5,00" after "5,".
// A word joiner before such a number makes it one word. The joiner is not drawn, takes no width
// and is left out of the PDF's text; it is set in a tiny size, so that a font without it, whose
// joiner comes from another font, cannot make the line taller.
inline constexpr char16_t kJoiner = u'\u2060';
inline constexpr double kJoinerPointSize = 1;
// Whether text at `at` begins with such a number.
bool startsWithCutNumber(QStringView text, qsizetype at);

// The HTML laid out in a document of pages of pageSize in the default font: lines break between
// words only, and no number is cut after its first digit.
std::unique_ptr<QTextDocument> layOutDocument(const QString& html, const QSizeF& pageSize, const QFont& font);

// The font a block's text is laid out in: that of its first piece of text, a word joiner
// before it left aside; what the format leaves open comes from the document's font.
QFont textFont(const QTextDocument& doc, const QTextBlock& block);

// The page of a document on which a row of a table starts; -1 when the table has no such row.
int pageOfRow(const QTextDocument& doc, QTextTable& table, int row);

// The document's first table outside any other; nullptr when there is none.
QTextTable* firstTopLevelTable(const QTextDocument& doc);

// The document's last table outside any other; nullptr when there is none.
QTextTable* lastTopLevelTable(const QTextDocument& doc);

} // namespace reports
