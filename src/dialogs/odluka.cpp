/*
 * Builds the dialog for one decision on returned cheques: a description, a date field, a note
 * field and OK/Close buttons. The widgets are created once. prepare() must run before each
 * showing: it stores the decision kind and sets the title, description and date label. It also
 * resets the date and note. value() reads back the stored kind together with the date and the
 * trimmed note. Enter moves from Datum to Napomena.
 */
#include "dialogs/odluka.h"

#include "dialogs/combos.h"
#include "dialogs/formkeys.h"
#include "store/format.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dialogs {

TOdluka::TOdluka(QWidget* parent) : EnterMovesOnDialog(parent) {
    setObjectName(QStringLiteral("TOdluka"));
    Opis = new QLabel(this);
    Opis->setWordWrap(true);
    Opis->setMinimumWidth(320);
    DatumLabel = new QLabel(this);
    Datum = datePicker(this, "Datum");
    Napomena = new QLineEdit(this);
    Napomena->setObjectName(QStringLiteral("Napomena"));
    Napomena->setMaxLength(500);
    Napomena->setMinimumWidth(260);
    okCloseButtons(this, BitBtn1, BitBtn2);

    auto* form = new QFormLayout;
    form->addRow(DatumLabel, Datum);
    form->addRow(QStringLiteral("Napomena:"), Napomena);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Opis);
    lay->addLayout(form);
    lay->addLayout(buttonRow(BitBtn1, BitBtn2));

    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    moveOnEnter({Datum, Napomena});
    useFormKeys(this);
}

// Each listed Vracen value has its own title. Any value not named in the cases gets "Vraćen od
// banke".
QString TOdluka::title(specs::Vracen stanje) {
    switch (stanje) {
    case specs::Vracen::Ne:
        return QStringLiteral("Ponovo u naplatu");
    case specs::Vracen::Utuzen:
        return QStringLiteral("Predaj na utuženje");
    case specs::Vracen::NaplacenDirektno:
        return QStringLiteral("Naplaćen direktno");
    case specs::Vracen::Otpisan:
        return QStringLiteral("Otpisan");
    case specs::Vracen::Vracen:
        return QStringLiteral("Ponovo otvoren");
    default:
        return QStringLiteral("Vraćen od banke");
    }
}

void TOdluka::prepare(specs::Vracen stanje, int cheques, const QDate& today) {
    stanje_ = stanje;
    setWindowTitle(title(stanje));
    // The count goes into the text as its number and a space, then whichever of the three noun
    // forms store::poBroju picks for that number.
    const auto n = static_cast<long long>(cheques);
    const QString cekovi = QString::number(n) + QLatin1Char(' ') +
                           store::poBroju(n, QStringLiteral("vraćeni ček"), QStringLiteral("vraćena čeka"),
                                          QStringLiteral("vraćenih čekova"));
    QString what;
    // A kind without a case leaves what empty. Opis then ends after the count sentence with
    // nothing following it.
    switch (stanje) {
    case specs::Vracen::Ne:
        what = QStringLiteral("Datum nove naplate postaje datum dospeća, od kog ih kreiranje specifikacija "
                              "ponovo uzima. Prvobitni datum dospeća ostaje u istoriji povrata.");
        break;
    case specs::Vracen::Utuzen:
        what = QStringLiteral("Kreiranje specifikacija ga više neće uzimati.");
        break;
    case specs::Vracen::NaplacenDirektno:
        what = QStringLiteral("Izdavalac je platio firmi direktno. Slučaj se zatvara.");
        break;
    case specs::Vracen::Otpisan:
        what = QStringLiteral("Ček se otpisuje. Slučaj se zatvara.");
        break;
    case specs::Vracen::Vracen:
        what = QStringLiteral("Zatvoren slučaj se ponovo otvara: ček je ponovo zadržan i čeka odluku. Raniji "
                              "zapisi ostaju u istoriji povrata.");
        break;
    default:
        break;
    }
    Opis->setText(QStringLiteral("Odluka za %1. %2").arg(cekovi, what));
    // Only Ne ("Ponovo u naplatu") labels the date as the new presentation date, matching the text
    // set in what above.
    DatumLabel->setText(stanje == specs::Vracen::Ne ? QStringLiteral("Datum nove naplate:")
                                                    : QStringLiteral("Datum odluke:"));
    // Both fields are reset so that a reused dialog does not carry over the previous decision's
    // date or note.
    Datum->setDate(today);
    Napomena->clear();
}

// stanje_ is whatever the last prepare() stored, or Ne if prepare() never ran. The note is
// trimmed, so a note of only spaces comes back empty.
specs::Odluka TOdluka::value() const { return {stanje_, Datum->date(), Napomena->text().trimmed()}; }


} // namespace dialogs
