/*
 * Builds a read-only dialog that lists a cheque's return events in a five-column list, one row per
 * event, above a description label and a Zatvori button. fill() can be called again on the same
 * dialog: it sets the label and replaces every row. An empty event list gives one placeholder row
 * instead of an empty list. Zatvori is the default button and closes the dialog by accepting it.
 */
#include "dialogs/istorija.h"

#include "app/listview.h"
#include "dialogs/formkeys.h"
#include "store/dates.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace dialogs {

TIstorija::TIstorija(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TIstorija"));
    setWindowTitle(QStringLiteral("Istorija povrata"));
    Opis = new QLabel(this);
    Opis->setWordWrap(true);
    Dogadjaji = new QTreeWidget(this);
    Dogadjaji->setObjectName(QStringLiteral("Dogadjaji"));
    Dogadjaji->setHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Događaj"), QStringLiteral("Detalji"),
                                QStringLiteral("Troškovi"), QStringLiteral("Napomena")});
    Dogadjaji->setRootIsDecorated(false);
    Dogadjaji->setWordWrap(true); // a long note wraps in its cell
    Dogadjaji->setAllColumnsShowFocus(true);
    Dogadjaji->header()->setStretchLastSection(true);
    // Only columns 0 to 3 get a fixed width (75, 120, 320, 80). The last column, Napomena,
    // stretches to fill the remaining width.
    int column = 0;
    for (int width : {75, 120, 320, 80})
        Dogadjaji->setColumnWidth(column++, width);
    // Column 3 holds the charges; both its header and every row (see fill) are right-aligned so
    // the amounts line up.
    Dogadjaji->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    app::addListTools(Dogadjaji); // sorting by a header, Ctrl+C, remembered widths
    Zatvori = new QPushButton(QStringLiteral("Zatvori"), this);
    Zatvori->setObjectName(QStringLiteral("Zatvori"));
    Zatvori->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Zatvori);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Opis);
    lay->addWidget(Dogadjaji, 1);
    lay->addLayout(buttons);
    resize(900, 320);
    connect(Zatvori, &QPushButton::clicked, this, &QDialog::accept);
    useFormKeys(this);
}

void TIstorija::fill(const QString& opis, const std::vector<specs::HistoryEvent>& events) {
    Opis->setText(opis);
    // Removes the previous rows but keeps the header, so a second fill does not add to the first.
    Dogadjaji->clear();
    for (const specs::HistoryEvent& e : events) {
        auto* item = new QTreeWidgetItem(
            {store::formatDate(e.datum), e.dogadjaj, e.detalji, e.troskovi, e.napomena});
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        Dogadjaji->addTopLevelItem(item);
    }
    // With no events, a single row is shown with an empty date and the message in the Događaj
    // column.
    if (Dogadjaji->topLevelItemCount() == 0)
        Dogadjaji->addTopLevelItem(new QTreeWidgetItem({QString(), QStringLiteral("Banka nije vraćala ovaj ček.")}));
}

} // namespace dialogs
