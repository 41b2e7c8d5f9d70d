// Cheques the bank returned: recording a return from a specification's cheques, and the
// decisions on the cheque page.
#include "app/application.h"
#include "app/cekovimodel.h"
#include "app/pocetna.h"
#include "app/specmodel.h"
#include "app/ui.h"
#include "dialogs/istorija.h"
#include "dialogs/odluka.h"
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

void TPocetna::DecideOnSelected(specs::Vracen state) {
    const std::vector<int> rows = selectedChequeRows();
    std::vector<int> ids, decided;
    for (int r : rows)
        if (specs::canDecide(ListaCekoviModel->returned(r), ListaCekoviModel->returns(r),
                             ListaCekoviModel->realized(r))) {
            ids.push_back(ListaCekoviModel->chequeId(r));
            decided.push_back(r);
        }
    if (ids.empty()) {
        ui().warning(QString(), QStringLiteral("Među selektovanim čekovima nema vraćenih od banke o kojima se još "
                                               "odlučuje."));
        return;
    }
    dialogs::TOdluka dlg(this);
    dlg.prepare(state, static_cast<int>(ids.size()), QDate::currentDate());
    if (ui().exec(dlg) != QDialog::Accepted)
        return;
    const specs::Odluka o = dlg.value();
    specs::decide(db(), ids, o);
    // The rows show their new state at once.
    for (int r : decided) {
        reg::TCekovi c = ListaCekoviModel->cheque(r);
        c.vracen = static_cast<int>(state);
        if (state == specs::Vracen::Ne)
            c.d_dospeca = store::fromQDate(o.datum);
        ListaCekoviModel->rewrite(r, c);
    }
    ListaCekoviClick();
}

void TPocetna::PonovoUNaplatuClick() { DecideOnSelected(specs::Vracen::Ne); }

void TPocetna::PredajNaUtuzenjeClick() { DecideOnSelected(specs::Vracen::Utuzen); }

void TPocetna::ShowChequeHistory() {
    const std::vector<int> rows = selectedChequeRows();
    if (rows.empty()) {
        ui().warning(QString(), QStringLiteral("Selektujte ček čiju istoriju povrata želite da vidite."));
        return;
    }
    const int row = rows.front();
    const reg::TCekovi c = ListaCekoviModel->cheque(row);
    const std::vector<specs::PovratRow> returns = specs::returnHistory(db(), c.id);
    QString opis = QStringLiteral("Ček %1, %2, iznos %3 RSD")
                       .arg(c.ser_br, c.firma, store::formatAmount(c.iznos));
    if (!returns.empty())
        opis += QStringLiteral("\nStanje: %1; %2")
                    .arg(specs::vracenText(c.vracen, c.povrata, c.realizovano),
                         specs::claimText(c.iznos, returns));
    dialogs::TIstorija dlg(this);
    dlg.fill(opis, specs::chequeHistory(db(), c.id));
    ui().exec(dlg);
}

} // namespace app
