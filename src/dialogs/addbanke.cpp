/*
 * Builds the bank dialog: three line edits in a grid with a red star beside the name and the
 * account, and OK and Close below. setBank loads a record and keeps its id, and bank() reads the
 * fields back with that same id. OK checks that the name and the account are filled, then calls
 * the save function if one is set, and closes as accepted only when that call returns without
 * throwing. Enter in any line edit moves the focus on along the tab order instead of reaching the
 * dialog.
 */
#include "dialogs/addbanke.h"

#include "app/ui.h"
#include "dialogs/combos.h"
#include "dialogs/formkeys.h"
#include "store/errors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dialogs {

TAddBanke::TAddBanke(app::Ui& ui, QWidget* parent) : QDialog(parent), ui_(ui) {
    setObjectName(QStringLiteral("TAddBanke"));
    resize(420, 170);

    // Each field gets the dialog as its event filter, so eventFilter can turn Enter into a step
    // along the tab order.
    auto field = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->installEventFilter(this);
        return e;
    };
    naziv = field("naziv");
    mesto = field("mesto");
    br_racuna = field("br_racuna");
    okCloseButtons(this, BitBtn1, BitBtn2);

    // The stars mark naziv and br_racuna, the two fields BitBtn1Click refuses when empty; mesto
    // may stay empty.
    auto star = [this] {
        auto* l = new QLabel(QStringLiteral("*"), this);
        l->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
        return l;
    };
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Naziv:"), this), 0, 0);
    grid->addWidget(naziv, 0, 1);
    grid->addWidget(star(), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Mesto:"), this), 1, 0);
    grid->addWidget(mesto, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Br.računa:"), this), 2, 0);
    grid->addWidget(br_racuna, 2, 1);
    grid->addWidget(star(), 2, 2);

    QHBoxLayout* buttons = buttonRow(BitBtn1, BitBtn2);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(grid);
    lay->addStretch(1);
    lay->addLayout(buttons);

    // focusNextChild follows this order on Enter: naziv, mesto, br_racuna, then OK.
    setTabOrder(naziv, mesto);
    setTabOrder(mesto, br_racuna);
    setTabOrder(br_racuna, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);

    connect(BitBtn1, &QPushButton::clicked, this, &TAddBanke::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    useFormKeys(this);
}

void TAddBanke::setBank(const reg::BankData& b) {
    // No field shows id_; bank() returns it unchanged, so it stays 0 when setBank is never called.
    id_ = b.id;
    naziv->setText(b.naziv);
    mesto->setText(b.mesto);
    br_racuna->setText(b.brRn);
}

reg::BankData TAddBanke::bank() const { return {id_, naziv->text(), mesto->text(), br_racuna->text()}; }

void TAddBanke::BitBtn1Click() {
    // The checks run in field order and return on the first empty field, so one click shows at
    // most one message.
    if (naziv->text().isEmpty()) {
        ui_.message(QStringLiteral("Niste uneli naziv!"));
        focusField(naziv);
        return;
    }
    if (br_racuna->text().isEmpty()) {
        ui_.message(QStringLiteral("Niste uneli broj računa!"));
        focusField(br_racuna);
        return;
    }
    if (save_) {
        // A throw from save_ leaves the dialog open with every field as typed; only a normal
        // return reaches accept().
        try {
            save_(bank());
        } catch (const std::exception& e) {
            ui_.error(QString(), store::errorText(e));
            return;
        }
    }
    accept();
}

bool TAddBanke::eventFilter(QObject* watched, QEvent* event) {
    // Returning true means the line edit never sees the Enter key.
    if (qobject_cast<QLineEdit*>(watched) && isEnterPress(event)) {
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace dialogs
