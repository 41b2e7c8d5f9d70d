// Cheques the bank returned: recording a return from a specification's cheques, and the
// decisions on the cheque page.
#include "app/application.h"
#include "app/cekovimodel.h"
#include "app/pocetna.h"
#include "app/specmodel.h"
#include "app/ui.h"
#include "dialogs/povrat.h"
#include "specs/povrati.h"
#include "store/format.h"

#include <QDialog>
#include <QTableView>

namespace app {

void TPocetna::VracenOdBankeClick() {
    const std::vector<int> rows = selectedRows(ListaSpecifikacijaCekovi);
    if (rows.empty()) {
        ui().warning(QString(), QStringLiteral("Selektujte čekove specifikacije koje je banka vratila."));
        return;
    }
    const std::vector<int> specRows = selectedRows(ListaSpecifikacija);
    const int idSpec = ListaSpecifikacijaCekoviModel->cheque(rows.front()).id_spec;
    const int br = specRows.size() == 1 ? ListaSpecifikacijaModel->br(specRows.front()) : 0;

    dialogs::TPovrat dlg(this);
    dlg.prepare(static_cast<int>(rows.size()), br, QDate::currentDate());
    if (ui().exec(dlg) != QDialog::Accepted)
        return;
    if (!confirmDeletion(QStringLiteral("Evidentirati da je banka vratila selektovane čekove? Čekovi se skidaju "
                                        "sa specifikacije i čekaju odluku.")))
        return;
    std::vector<int> ids;
    for (int r : rows)
        ids.push_back(ListaSpecifikacijaCekoviModel->chequeId(r));
    const double sum = specs::recordReturn(db(), idSpec, ids, dlg.value());
    if (specRows.size() == 1)
        ListaSpecifikacijaModel->lowerValue(specRows.front(), sum);
    ListaSpecifikacijaCekoviModel->removeRowsAt(rows, ListaSpecifikacijaCekovi->selectionModel());
}

void TPocetna::setSelectedReturnState(int state) {
    const std::vector<int> rows = selectedChequeRows();
    std::vector<int> ids;
    for (int r : rows)
        if (ListaCekoviModel->returned(r) != 0)
            ids.push_back(ListaCekoviModel->chequeId(r));
    if (ids.empty()) {
        ui().warning(QString(), QStringLiteral("Među selektovanim čekovima nema vraćenih od banke."));
        return;
    }
    const auto n = static_cast<long long>(ids.size());
    const QString cekovi = QString::number(n) + QLatin1Char(' ') +
                           store::poBroju(n, QStringLiteral("vraćeni ček"), QStringLiteral("vraćena čeka"),
                                          QStringLiteral("vraćenih čekova"));
    const QString njih = store::poBroju(n, QStringLiteral("ga"), QStringLiteral("ih"), QStringLiteral("ih"));
    const QString question =
        state == static_cast<int>(specs::Vracen::Ne)
            ? QStringLiteral("Vratiti %1 ponovo u naplatu? Sledeće kreiranje specifikacija %2 može uzeti.")
            : QStringLiteral("Predati %1 na utuženje? Kreiranje specifikacija %2 više neće uzimati.");
    if (ui().ask(QStringLiteral("Provera"), question.arg(cekovi, njih), QMessageBox::Yes | QMessageBox::No) !=
        QMessageBox::Yes)
        return;
    specs::setReturnState(db(), ids, static_cast<specs::Vracen>(state));
    // The rows show their new state at once.
    for (int r : rows) {
        if (ListaCekoviModel->returned(r) == 0)
            continue;
        reg::TCekovi c = ListaCekoviModel->cheque(r);
        c.vracen = state;
        ListaCekoviModel->rewrite(r, c);
    }
}

void TPocetna::PonovoUNaplatuClick() { setSelectedReturnState(static_cast<int>(specs::Vracen::Ne)); }

void TPocetna::PredajNaUtuzenjeClick() { setSelectedReturnState(static_cast<int>(specs::Vracen::Utuzen)); }

} // namespace app
