#pragma once
#include <QLocale>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "register/cekovi.h"
#include "store/dates.h"

namespace store {
class Database;
}

namespace specs {

// The item object of a specification row.
struct TSpec {
    int id = 0;
    double vrednost = 0; // as loaded; lowered in place when cheques are taken off
};

// A row of the specification list: its TSpec and the texts shown beside it.
struct SpecRow {
    TSpec spec;
    store::DateTime datum = 0;
    int br = 0;
    QString firma;
    QString trasat;
    QString pmBanka;
};

// The specification filter as the controls stand; an id only when its combo has an entry
// above "<sve>" selected.
struct SpecFilter {
    std::optional<int> idFirme;
    std::optional<int> idTrasata;
    std::optional<int> idPrijemno;
    QDate od, do_; // range of datum, inclusive
};

// The select of the specification list (parameters :dod, :ddo), newest datum first.
std::string specListSql(const SpecFilter& f);
std::vector<SpecRow> loadSpecs(store::Database& db, const SpecFilter& f);

// The cheques of one specification in row order: id, iznos and id_spec, with the unit's mark
// (oznaka), ser_br, br_rn and d_prijema for the list.
std::vector<reg::TCekovi> loadSpecCheques(store::Database& db, int idSpec);

// "Broj selektovanih specifikacija = [s/n]       vrednost = [ … / … rsd ]"
QString specSelectionSummary(int selected, int rows, double selectedSum, double total,
                             const QLocale& locale = QLocale());

} // namespace specs
