#include "generator.h"

#include "register/racun.h"
#include "store/database.h"
#include "store/dates.h"
#include "store/newdb.h"

#include <map>
#include <random>
#include <tuple>
#include <vector>

namespace bench {

namespace {

QString bankCode(int bank) {
    return QString::number(105 + bank * 13 % 890);
}

// A drawer's account of the bank: code, 13 digits, the control number.
QString drawerAccount(const QString& code, std::mt19937& rng) {
    std::uniform_int_distribution<long long> part(1, 9999999999LL);
    const QString account = QStringLiteral("%1").arg(part(rng), 13, 10, QLatin1Char('0'));
    return code + QLatin1Char('-') + account + QLatin1Char('-') + reg::KontrolniBroj(code + account);
}

struct Cheque {
    int firm, unit, bank;
    double iznos;
    QDate prijem, dospece;
    QString ser, racun;
    int spec = -1; // index into the specifications
};

struct Spec {
    int firm, bank, br;
    QDate datum;
    double vrednost = 0;
    int id = 0;
};

} // namespace

GeneratedRegister generateRegister(const QString& path, const RegisterSize& size) {
    store::createDatabase(path);
    store::Database db(path);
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
    std::uniform_int_distribution<int> firmD(0, size.firms - 1), unitD(0, size.unitsPerFirm - 1),
        bankD(0, size.banks - 1), dayD(0, span), dueD(0, 120), amountD(500, 5000), serD(1000000, 9999999);
    for (int b = 0; b < size.banks; ++b)
        codes.push_back(bankCode(b));
    for (int i = 0; i < size.cheques; ++i) {
        Cheque c;
        c.firm = firmD(rng);
        c.unit = unitD(rng);
        c.bank = bankD(rng);
        c.iznos = amountD(rng) + (i % 4) * 0.25;
        c.prijem = first.addDays(dayD(rng));
        c.dospece = c.prijem.addDays(dueD(rng));
        c.ser = QStringLiteral("AB") + QString::number(serD(rng));
        c.racun = drawerAccount(codes[static_cast<size_t>(c.bank)], rng);
        cheques.push_back(c);
    }

    std::map<std::tuple<int, int, int>, int> groups; // firm, month of due date, bank → spec
    std::vector<Spec> specs;
    const QDate realizedBefore = size.today.addDays(-10);
    for (Cheque& c : cheques) {
        if (c.dospece >= realizedBefore)
            continue;
        const int month = c.dospece.year() * 12 + c.dospece.month();
        const auto key = std::make_tuple(c.firm, month, c.bank);
        auto it = groups.find(key);
        if (it == groups.end()) {
            QDate datum = QDate(c.dospece.year(), c.dospece.month(), 1).addMonths(1);
            if (datum > size.today)
                datum = size.today;
            it = groups.emplace(key, static_cast<int>(specs.size())).first;
            specs.push_back({c.firm, c.bank, 0, datum});
        }
        c.spec = it->second;
        specs[static_cast<size_t>(c.spec)].vrednost += c.iznos;
    }
    // Numbers per firm, in the order of the groups (month, then bank).
    std::vector<int> nextBr(static_cast<size_t>(size.firms), 1);
    for (const auto& [key, index] : groups)
        specs[static_cast<size_t>(index)].br = nextBr[static_cast<size_t>(std::get<0>(key))]++;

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
            store::bindDate(spec, ":dospece", s.datum);
            spec.exec();
            spec.reset();
            s.id = db.lastInsertId();
        }
        SQLite::Statement cek(conn,
                              "insert into cekovi (id_firme, id_radnje, id_banke, iznos, d_prijema, "
                              "d_dospeca, ser_br, br_rn, realizovano, d_realizacije, id_spec) values "
                              "(:id_firme, :id_radnje, :id_banke, :iznos, :d_prijema, :d_dospeca, :ser_br, "
                              ":br_rn, :realizovano, :d_realizacije, :id_spec)");
        for (const Cheque& c : cheques) {
            cek.bind(":id_firme", firmIds[static_cast<size_t>(c.firm)]);
            cek.bind(":id_radnje", unitIds[static_cast<size_t>(c.firm)][static_cast<size_t>(c.unit)]);
            cek.bind(":id_banke", bankIds[static_cast<size_t>(c.bank)]);
            cek.bind(":iznos", c.iznos);
            store::bindDate(cek, ":d_prijema", c.prijem);
            store::bindDate(cek, ":d_dospeca", c.dospece);
            cek.bind(":ser_br", c.ser.toStdString());
            cek.bind(":br_rn", c.racun.toStdString());
            if (c.spec >= 0) {
                const Spec& s = specs[static_cast<size_t>(c.spec)];
                cek.bind(":realizovano", 1);
                store::bindDate(cek, ":d_realizacije", s.datum);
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
    return out;
}

} // namespace bench
