/*
 * Builds a synthetic cheque register in a new database file, drawing every value from one seeded
 * generator. Cheques are first drawn in memory, with firm, unit and bank picked by skewed weights.
 * The old ones are then grouped into specifications per firm and drawee bank and numbered per firm
 * by date. Only after that are firms, units, banks, specifications and cheques inserted, in that
 * order, because each later table binds row ids that the earlier inserts return. The returned
 * counts and shares come from the in-memory data.
 */
#include "generator.h"

#include "register/racun.h"
#include "store/database.h"
#include "store/dates.h"
#include "store/newdb.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <random>
#include <vector>

namespace bench {

namespace {

QString bankCode(int bank) {
    // Multiplication and modulo bind before the addition, so codes run from 105 to 994: bank 0
    // gives 105 and bank 1 gives 118. Because 13 and 890 share no factor, banks 0 to 889 all get
    // different codes.
    return QString::number(105 + bank * 13 % 890);
}

// A drawer's account of the bank: code, 13 digits, the control number.
QString drawerAccount(const QString& code, std::mt19937& rng) {
    // The draw has at most ten digits and is padded with zeros to thirteen. reg::KontrolniBroj is
    // computed over the code and the padded digits without dashes.
    std::uniform_int_distribution<long long> part(1, 9999999999LL);
    const QString account = QStringLiteral("%1").arg(part(rng), 13, 10, QLatin1Char('0'));
    return code + QLatin1Char('-') + account + QLatin1Char('-') + reg::KontrolniBroj(code + account);
}

// firm, unit and bank are indexes into the generated lists, not row ids. They become ids only when
// the cheques are inserted.
struct Cheque {
    int firm, unit, bank; // unit -1: entered without one
    double iznos;
    QDate prijem, dospece;
    QString ser, racun;
    int spec = -1; // index into the specifications
};

// firm and bank are indexes. br is the specification's number within its firm. id is filled only
// when the row is inserted, so that its cheques can point at it.
struct Spec {
    int firm = 0, bank = 0, br = 0;
    QDate datum;
    double vrednost = 0;
    int id = 0;
};

// Picks 0…n-1, the first most often: the weight of k is 1/(k+1)^s.
std::discrete_distribution<int> zipf(int n, double s) {
    // discrete_distribution normalises the weights. For n = 3 and s = 1 they are 1, 0.5 and 0.333,
    // so index 0 is drawn about 55% of the time.
    std::vector<double> w;
    for (int k = 1; k <= n; ++k)
        w.push_back(1.0 / std::pow(k, s));
    return std::discrete_distribution<int>(w.begin(), w.end());
}

} // namespace

GeneratedRegister generateRegister(const QString& path, const RegisterSize& size) {
    store::createDatabase(path);
    store::Database db(path);
    // All draws come from this generator in a fixed order, so the same seed, size and today give
    // the same register. Adding or moving a draw changes every value drawn after it.
    std::mt19937 rng(size.seed);
    GeneratedRegister out;

    std::vector<int> firmIds, bankIds;
    std::vector<std::vector<int>> unitIds(static_cast<size_t>(size.firms));
    std::vector<QString> codes;

    // Cheques first, in memory, so the specifications can be formed before anything is written.
    std::vector<Cheque> cheques;
    cheques.reserve(static_cast<size_t>(size.cheques));
    const QDate first = size.today.addYears(-size.years);
    const int span = static_cast<int>(first.daysTo(size.today));
    auto firmD = zipf(size.firms, 0.9), unitD = zipf(size.unitsPerFirm, 0.8), bankD = zipf(size.banks, 1.3);
    // Both bounds are inclusive. A received date can therefore be today, a due date is 0 to 120
    // days after receipt, and percentD gives 0 to 99 for the 2% and 25% cases below.
    std::uniform_int_distribution<int> dayD(0, span), dueD(0, 120), serD(1000000, 9999999), percentD(0, 99);
    std::lognormal_distribution<double> amountD(std::log(700.0), 0.8); // added to 500: median about 1200
    for (int b = 0; b < size.banks; ++b)
        codes.push_back(bankCode(b));
    for (int i = 0; i < size.cheques; ++i) {
        Cheque c;
        c.firm = firmD(rng);
        c.unit = percentD(rng) < 2 ? -1 : unitD(rng);
        c.bank = bankD(rng);
        // Amounts are rounded to whole units, and a quarter of them get .5 added: a draw of 712.3
        // gives 1212 or 1212.5. The lognormal part is positive, so no amount is below 500.
        c.iznos = std::round(500 + amountD(rng)) + (percentD(rng) < 25 ? 0.5 : 0.0);
        c.prijem = first.addDays(dayD(rng));
        c.dospece = c.prijem.addDays(dueD(rng));
        c.ser = QStringLiteral("AB") + QString::number(serD(rng));
        c.racun = drawerAccount(codes[static_cast<size_t>(c.bank)], rng);
        cheques.push_back(c);
    }

    // The cheques due more than ten days ago went on specifications, save a few: per firm and
    // drawee bank, in due-date order, batches of 10–60 cheques; a batch is closed early when its
    // first cheque has waited four months.
    const QDate realizedBefore = size.today.addDays(-10);
    std::uniform_real_distribution<double> unitD01(0, 1);
    std::uniform_int_distribution<int> batchD(10, 60), lagD(1, 5);
    // std::map iterates the (firm, bank) keys in order, so the batches and the specification
    // indexes repeat for the same seed.
    std::map<std::pair<int, int>, std::vector<size_t>> byFirmAndBank;
    for (size_t i = 0; i < cheques.size(); ++i) {
        const Cheque& c = cheques[i];
        // Cheques that are not yet due, or were due within the last ten days, stay unrealized and
        // are not counted as old.
        if (c.dospece >= realizedBefore)
            continue;
        if (unitD01(rng) < size.oldUnrealized) {
            ++out.oldUnrealized;
            continue;
        }
        byFirmAndBank[{c.firm, c.bank}].push_back(i);
    }
    std::vector<Spec> specs;
    std::vector<int> sizes; // cheques per specification
    for (auto& [key, list] : byFirmAndBank) {
        std::stable_sort(list.begin(), list.end(),
                         [&](size_t a, size_t b) { return cheques[a].dospece < cheques[b].dospece; });
        size_t from = 0;
        while (from < list.size()) {
            const size_t target = static_cast<size_t>(batchD(rng));
            const QDate opened = cheques[list[from]].dospece;
            size_t to = from;
            // A batch takes cheques while it is under its target size and each due date is at most
            // 120 days after the batch's first one. The first cheque always passes, so each batch
            // holds at least one cheque and the loop advances. With a target of 30 and a first due
            // date of 1 January in a non-leap year, a cheque due 2 May (121 days later) starts the
            // next batch.
            while (to < list.size() && to - from < target && opened.daysTo(cheques[list[to]].dospece) <= 120)
                ++to;
            Spec s;
            s.firm = key.first;
            s.bank = key.second;
            // The date is one to five days after the batch's latest due date, capped at today.
            s.datum = std::min(cheques[list[to - 1]].dospece.addDays(lagD(rng)), size.today);
            for (size_t k = from; k < to; ++k) {
                cheques[list[k]].spec = static_cast<int>(specs.size());
                s.vrednost += cheques[list[k]].iznos;
            }
            sizes.push_back(static_cast<int>(to - from));
            specs.push_back(s);
            from = to;
        }
    }
    // Numbers per firm, in the order of the creation dates.
    {
        std::vector<size_t> order(specs.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Numbers run 1, 2, … separately per firm in date order, and equal dates keep the order in
        // which the batches were formed. A firm with specifications dated 3 March and 1 February
        // gives the February one number 1.
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return specs[a].datum < specs[b].datum; });
        std::vector<int> nextBr(static_cast<size_t>(size.firms), 1);
        for (size_t i : order)
            specs[i].br = nextBr[static_cast<size_t>(specs[i].firm)]++;
    }

    // Firms and units go first, then banks, specifications and cheques, since each later insert
    // binds ids saved from the earlier ones.
    db.change([&](SQLite::Database& conn) {
        SQLite::Statement firm(conn, "insert into firme (naziv, adresa, mesto, br_rn, lista_rn, id_rn) "
                                     "values (:naziv, :adresa, :mesto, :br_rn, :lista_rn, 0)");
        SQLite::Statement unit(conn, "insert into radnje (naziv, adresa, mesto, oznaka, id_firme, ozn_wings) "
                                     "values (:naziv, :adresa, :mesto, :oznaka, :id_firme, :ozn_wings)");
        for (int f = 0; f < size.firms; ++f) {
            const std::string rn = drawerAccount(QStringLiteral("160"), rng).toStdString();
            firm.bind(":naziv", QStringLiteral("Firma %1 d.o.o.").arg(f + 1).toStdString());
            firm.bind(":adresa", QStringLiteral("Ulica %1").arg(f + 1).toStdString());
            firm.bind(":mesto", std::string("Beograd"));
            firm.bind(":br_rn", rn);
            firm.bind(":lista_rn", rn + "\r\n");
            firm.exec();
            firm.reset();
            firmIds.push_back(db.lastInsertId());
            for (int u = 0; u < size.unitsPerFirm; ++u) {
                unit.bind(":naziv", QStringLiteral("Prodavnica %1-%2").arg(f + 1).arg(u + 1).toStdString());
                unit.bind(":adresa", QStringLiteral("Trg %1").arg(u + 1).toStdString());
                unit.bind(":mesto", std::string("Novi Sad"));
                unit.bind(":oznaka", QStringLiteral("P%1").arg(u + 1, 2, 10, QLatin1Char('0')).toStdString());
                unit.bind(":id_firme", firmIds.back());
                unit.bind(":ozn_wings", QStringLiteral("W%1%2").arg(f + 1).arg(u + 1).toStdString());
                unit.exec();
                unit.reset();
                unitIds[static_cast<size_t>(f)].push_back(db.lastInsertId());
            }
        }
        SQLite::Statement bank(conn,
                               "insert into banke (naziv, mesto, br_rn) values (:naziv, :mesto, :br_rn)");
        for (int b = 0; b < size.banks; ++b) {
            bank.bind(":naziv", QStringLiteral("Banka %1 a.d.").arg(b + 1).toStdString());
            bank.bind(":mesto", std::string("Beograd"));
            bank.bind(":br_rn",
                      (QStringLiteral("908-") + codes[static_cast<size_t>(b)] + QStringLiteral("01-37"))
                          .toStdString());
            bank.exec();
            bank.reset();
            bankIds.push_back(db.lastInsertId());
        }
        SQLite::Statement spec(conn,
                               "insert into specifikacije (br, id_trasata, id_firme, id_prijemno, datum, "
                               "vrednost, dospece) values (:br, :id_trasata, :id_firme, :id_prijemno, "
                               ":datum, :vrednost, :dospece)");
        for (Spec& s : specs) {
            spec.bind(":br", s.br);
            spec.bind(":id_trasata", bankIds[static_cast<size_t>(s.bank)]);
            spec.bind(":id_firme", firmIds[static_cast<size_t>(s.firm)]);
            spec.bind(":id_prijemno", bankIds[0]);
            store::bindDate(spec, ":datum", s.datum);
            spec.bind(":vrednost", s.vrednost);
            // dospece is the date plus one day, the same value its cheques get as d_realizacije.
            store::bindDate(spec, ":dospece", s.datum.addDays(1));
            spec.exec();
            spec.reset();
            // The cheque loop binds this id as id_spec, so this loop has to run first.
            s.id = db.lastInsertId();
        }
        SQLite::Statement cek(conn,
                              "insert into cekovi (id_firme, id_radnje, id_banke, iznos, d_prijema, "
                              "d_dospeca, ser_br, br_rn, realizovano, d_realizacije, id_spec) values "
                              "(:id_firme, :id_radnje, :id_banke, :iznos, :d_prijema, :d_dospeca, :ser_br, "
                              ":br_rn, :realizovano, :d_realizacije, :id_spec)");
        for (const Cheque& c : cheques) {
            cek.bind(":id_firme", firmIds[static_cast<size_t>(c.firm)]);
            cek.bind(":id_radnje",
                     c.unit < 0 ? -1 : unitIds[static_cast<size_t>(c.firm)][static_cast<size_t>(c.unit)]);
            cek.bind(":id_banke", bankIds[static_cast<size_t>(c.bank)]);
            cek.bind(":iznos", c.iznos);
            store::bindDate(cek, ":d_prijema", c.prijem);
            store::bindDate(cek, ":d_dospeca", c.dospece);
            cek.bind(":ser_br", c.ser.toStdString());
            cek.bind(":br_rn", c.racun.toStdString());
            if (c.spec >= 0) {
                const Spec& s = specs[static_cast<size_t>(c.spec)];
                cek.bind(":realizovano", 1);
                store::bindDate(cek, ":d_realizacije", s.datum.addDays(1)); // the order's due date
                cek.bind(":id_spec", s.id);
                ++out.realized;
            } else {
                cek.bind(":realizovano", 0);
                cek.bind(":d_realizacije"); // null until realized
                cek.bind(":id_spec", 0);
            }
            cek.exec();
            cek.reset();
        }
    });
    db.CreateIndexes();
    out.cheques = size.cheques;
    out.specifications = static_cast<int>(specs.size());
    if (out.realized > 0) {
        // Every realized cheque sits on a specification, so realized > 0 means there is at least
        // one specification to divide by.
        out.chequesPerSpec = static_cast<double>(out.realized) / out.specifications;
        // Sizes are summed largest first until they hold half of the realized cheques; the size
        // reached at that point is typicalSpec. For sizes 40, 30, 20 and 10 (100 realized): 2*40 =
        // 80 is below 100, while 2*70 = 140 reaches it, so typicalSpec is 30.
        std::sort(sizes.rbegin(), sizes.rend());
        int counted = 0;
        for (int n : sizes) {
            counted += n;
            out.typicalSpec = n;
            if (2 * counted >= out.realized)
                break;
        }
    }
    int inLimits = 0;
    std::vector<int> perBank(static_cast<size_t>(size.banks));
    for (const Cheque& c : cheques) {
        inLimits += c.iznos >= 500 && c.iznos <= 5000;
        ++perBank[static_cast<size_t>(c.bank)];
    }
    std::sort(perBank.rbegin(), perBank.rend());
    out.amountsInLimits = static_cast<double>(inLimits) / std::max(1, size.cheques);
    // After the descending sort the first entries are the busiest banks. With fewer than five
    // banks, all of them are summed.
    out.topBanks =
        static_cast<double>(std::accumulate(perBank.begin(), perBank.begin() + std::min(5, size.banks), 0)) /
        std::max(1, size.cheques);
    return out;
}

} // namespace bench
