/*
 * Builds the dialog that picks the period of the returns report and whether to print it or save it
 * as CSV. prepare() sets the firm text and the default period. Štampaj… and Snimi CSV… both go
 * through finish(), which puts the two dates in order and then ends exec() with Stampaj (1) or Csv
 * (2). Zatvori rejects, giving 0. Enter moves from Od to Do.
 */
#include "dialogs/periodpovrata.h"

#include "dialogs/combos.h"
#include "dialogs/formkeys.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace dialogs {

TPeriodPovrata::TPeriodPovrata(QWidget* parent) : EnterMovesOnDialog(parent) {
    setObjectName(QStringLiteral("TPeriodPovrata"));
    setWindowTitle(QStringLiteral("Povrati u periodu"));
    Opis = new QLabel(this);
    Opis->setWordWrap(true);
    Od = datePicker(this, "Od");
    Do = datePicker(this, "Do");
    Pregled = new QPushButton(QStringLiteral("Štampaj…"), this);
    Pregled->setObjectName(QStringLiteral("Pregled"));
    Pregled->setDefault(true);
    SnimiCsv = new QPushButton(QStringLiteral("Snimi CSV…"), this);
    SnimiCsv->setObjectName(QStringLiteral("SnimiCsv"));
    Zatvori = new QPushButton(QStringLiteral("Zatvori"), this);
    Zatvori->setObjectName(QStringLiteral("Zatvori"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Datum povrata od:"), Od);
    form->addRow(QStringLiteral("do:"), Do);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Pregled);
    buttons->addWidget(SnimiCsv);
    buttons->addWidget(Zatvori);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Opis);
    lay->addLayout(form);
    lay->addLayout(buttons);
    setMinimumWidth(340);

    // Each button passes its own Result, so the caller learns from exec() which action was chosen.
    connect(Pregled, &QPushButton::clicked, this, [this] { finish(Stampaj); });
    connect(SnimiCsv, &QPushButton::clicked, this, [this] { finish(Csv); });
    connect(Zatvori, &QPushButton::clicked, this, &QDialog::reject);
    moveOnEnter({Od, Do});
    useFormKeys(this);
}

void TPeriodPovrata::prepare(const QString& firma, const QDate& today) {
    Opis->setText(QStringLiteral("Povrati čekova od banke po banci trasatu i razlogu.\nFirma: ") + firma);
    // For example, if today is the 17th, Od becomes the 1st of the same month. On the 1st of a
    // month, both dates are today.
    Od->setDate(QDate(today.year(), today.month(), 1));
    Do->setDate(today);
}

void TPeriodPovrata::finish(int result) {
    // A period that ends before it starts is turned around rather than refused.
    if (Do->date() < Od->date()) {
        // For example, Od on the 20th and Do on the 5th become Od on the 5th and Do on the 20th.
        // The swap happens before done(), so the caller always reads Od no later than Do.
        const QDate od = Do->date();
        Do->setDate(Od->date());
        Od->setDate(od);
    }
    // Ends exec() with result. Nothing else checks the dates.
    done(result);
}


} // namespace dialogs
