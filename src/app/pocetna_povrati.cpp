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
#include <unordered_map>

namespace app {

// Records the selected cheques of a specification as returned by the bank. The specification id is
// read from the first selected cheque only. The dialog receives the number of cheques and the
// specification's br. That br is read only when exactly one specification row is selected, and is
// 0 otherwise.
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
    // Nothing is written unless the dialog is accepted and the confirmation that follows is
    // answered Yes.
    if (ui().exec(dlg) != QDialog::Accepted)
        return;
    if (!confirmDeletion(QStringLiteral("Evidentirati da je banka vratila selektovane čekove? Čekovi se skidaju "
                                        "sa specifikacije i čekaju odluku.")))
        return;
    std::vector<int> ids;
    for (int r : rows)
        ids.push_back(ListaSpecifikacijaCekoviModel->chequeId(r));
    // recordReturn returns the sum taken off. The value shown in the list is lowered by that sum
    // only when exactly one specification row is selected. With several rows selected, no row is
    // lowered here.
    const double sum = specs::recordReturn(db(), idSpec, ids, dlg.value());
    if (specRows.size() == 1)
        ListaSpecifikacijaModel->lowerValue(specRows.front(), sum);
    // The rows leave the cheque list only after their ids have been read from the model for
    // recordReturn.
    ListaSpecifikacijaCekoviModel->removeRowsAt(rows, ListaSpecifikacijaCekovi->selectionModel());
    // The specification's value changed: the sums under the list with it.
    ShowSpecSelectionSummary();
}

namespace {

// Rewrites the rows of the list with their cheques as the register holds them now; a row whose
// cheque is no longer there leaves the list.
void showAsStored(store::Database& db, ChequeListModel& model, QItemSelectionModel* selection,
                  const std::vector<int>& rows) {
    // Each row's id is read before anything changes, so the row numbers in rows still refer to the
    // same cheques.
    std::vector<int> ids;
    for (int r : rows)
        ids.push_back(model.chequeId(r));
    // Keying the loaded cheques by id makes the order of loadChequesById's result irrelevant. An
    // id it does not return counts as gone. Suppose rows 2, 5 and 7 hold ids 10, 11 and 12 and id
    // 11 is not loaded. Then rows 2 and 7 are rewritten and row 5 is removed.
    std::unordered_map<int, reg::TCekovi> stored;
    for (reg::TCekovi& c : reg::loadChequesById(db, ids))
        stored.emplace(c.id, std::move(c));
    std::vector<int> gone;
    for (int r : rows) {
        const auto it = stored.find(model.chequeId(r));
        if (it == stored.end())
            gone.push_back(r);
        else
            model.rewrite(r, it->second);
    }
    // Removal happens after the rewrite loop, so the row numbers used while rewriting stay valid.
    if (!gone.empty())
        model.removeRowsAt(gone, selection);
}

} // namespace

// Applies a decision to the selected cheques on the cheque page. state picks both which cheques
// specs::decidable lets through and which warning shows when none qualify. Vracen gets the message
// about reopening closed cases. Any other state gets the message about returned cheques still
// awaiting a decision.
void TPocetna::DecideOnSelected(specs::Vracen state) {
    const std::vector<int> rows = selectedChequeRows();
    std::vector<int> chosen;
    for (int r : rows)
        chosen.push_back(ListaCekoviModel->chequeId(r));
    // The register says which of them may take the decision.
    const std::vector<int> ids = specs::decidable(db(), chosen, state);
    if (ids.empty()) {
        // (The list may have shown them in a state the register no longer holds.)
        showAsStored(db(), *ListaCekoviModel, ListaCekovi->selectionModel(), rows);
        ui().warning(QString(),
                     state == specs::Vracen::Vracen
                         ? QStringLiteral("Među selektovanim čekovima nema zatvorenih slučajeva "
                                          "(naplaćenih direktno ili otpisanih) koji se mogu ponovo "
                                          "otvoriti.")
                         : QStringLiteral("Među selektovanim čekovima nema vraćenih od banke o kojima "
                                          "se još odlučuje."));
        return;
    }
    dialogs::TOdluka dlg(this);
    dlg.prepare(state, static_cast<int>(ids.size()), QDate::currentDate());
    if (ui().exec(dlg) != QDialog::Accepted)
        return;
    // changed is the number of cheques the decision was actually written for. With 5 decidable and
    // 3 changed, the warning reads "3 od 5" followed by the plural from store::poBroju.
    const int changed = specs::decide(db(), ids, dlg.value());
    // Every chosen row shows what the register holds now, whether the decision took it or not.
    showAsStored(db(), *ListaCekoviModel, ListaCekovi->selectionModel(), rows);
    if (changed < static_cast<int>(ids.size()))
        ui().warning(QString(),
                     QStringLiteral("Odluka je upisana za %1 od %2 %3. Stanje ostalih se u međuvremenu "
                                    "promenilo; lista pokazuje stanje iz baze.")
                         .arg(store::formatCount(changed))
                         .arg(store::formatCount(static_cast<long long>(ids.size())))
                         .arg(store::poBroju(static_cast<long long>(ids.size()), QStringLiteral("čeka"),
                                             QStringLiteral("čeka"), QStringLiteral("čekova"))));
    // Called last, once the rows show the stored state.
    ListaCekoviClick();
}

void TPocetna::PonovoUNaplatuClick() { DecideOnSelected(specs::Vracen::Ne); }

void TPocetna::PredajNaUtuzenjeClick() { DecideOnSelected(specs::Vracen::Utuzen); }

// Shows the return history of the first selected cheque only. The line with its case and claim is
// added only when the cheque has at least one return in specs::returnHistory.
void TPocetna::ShowChequeHistory() {
    const std::vector<int> rows = selectedChequeRows();
    if (rows.empty()) {
        ui().warning(QString(), QStringLiteral("Selektujte ček čiju istoriju povrata želite da vidite."));
        return;
    }
    const int row = rows.front();
    const reg::TCekovi c = ListaCekoviModel->cheque(row);
    QString opis = QStringLiteral("Ček %1, %2, iznos %3 RSD")
                       .arg(c.ser_br, c.firma, store::formatAmount(c.iznos));
    if (!specs::returnHistory(db(), c.id).empty())
        opis += QStringLiteral("\nStanje: %1; %2")
                    .arg(specs::caseText(c.vracen, c.povrata, c.realizovano),
                         specs::claimText(specs::chequeClaim(db(), c.id)));
    dialogs::TIstorija dlg(this);
    dlg.fill(opis, specs::chequeHistory(db(), c.id));
    ui().exec(dlg);
}

} // namespace app
