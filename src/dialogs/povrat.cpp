/*
 * Builds the dialog that records the bank returning selected cheques: return date, reason, the
 * bank's total charges and a note. The widgets are created once. prepare() resets them and
 * describes the selection before each use. value() packs the entered data into specs::Povrat.
 * Enter moves through Datum, Razlog, Troskovi and Napomena in that order.
 */
#include "dialogs/povrat.h"

#include "dialogs/amountedit.h"
#include "dialogs/combos.h"
#include "dialogs/formkeys.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dialogs {

TPovrat::TPovrat(QWidget* parent) : EnterMovesOnDialog(parent) {
    setObjectName(QStringLiteral("TPovrat"));
    setWindowTitle(QStringLiteral("Vraćen od banke"));

    Opis = new QLabel(this);
    Datum = datePicker(this, "Datum");
    Razlog = new QComboBox(this);
    Razlog->setObjectName(QStringLiteral("Razlog"));
    // Because the box is editable with NoInsert, a typed reason is returned through currentText()
    // but never added to the list. The list therefore stays exactly specs::returnReasons().
    Razlog->setEditable(true);
    Razlog->setInsertPolicy(QComboBox::NoInsert);
    Razlog->addItems(specs::returnReasons());
    Razlog->setMinimumWidth(260);
    Troskovi = new AmountEdit(this);
    Troskovi->setObjectName(QStringLiteral("Troskovi"));
    // Charges cannot be negative. The upper limit is 1e9.
    Troskovi->setRange(0, 1e9);
    Napomena = new QLineEdit(this);
    Napomena->setObjectName(QStringLiteral("Napomena"));
    Napomena->setMaxLength(500);
    okCloseButtons(this, BitBtn1, BitBtn2);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Datum povrata:"), Datum);
    form->addRow(QStringLiteral("Razlog:"), Razlog);
    form->addRow(QStringLiteral("Troškovi banke za ceo povrat:"), Troskovi);
    form->addRow(QStringLiteral("Napomena:"), Napomena);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Opis);
    lay->addLayout(form);
    lay->addLayout(buttonRow(BitBtn1, BitBtn2));

    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    moveOnEnter({Datum, Razlog, Troskovi, Napomena});
    useFormKeys(this);
}

void TPovrat::prepare(int cheques, int brSpec, const QDate& today) {
    Opis->setText(QStringLiteral("Selektovanih čekova: %1, specifikacija br. %2.\nTroškovi banke su iznos sa izvoda "
                                 "za ceo povrat; program ih deli na čekove do pare.")
                      .arg(cheques)
                      .arg(brSpec));
    Datum->setDate(today);
    // Goes back to the first usual reason, which also replaces any text typed on the previous use.
    Razlog->setCurrentIndex(0);
    Troskovi->setValue(0);
    Napomena->clear();
}

specs::Povrat TPovrat::value() const {
    // On an editable box, currentText() is the edited text, so a typed reason comes back as typed,
    // trimmed. A note of only spaces comes back empty.
    return {Datum->date(), Razlog->currentText().trimmed(), Troskovi->value(), Napomena->text().trimmed()};
}


} // namespace dialogs
