#include "register/cekovi.h"

#include "store/database.h"
#include "store/format.h"

#include <QHash>

namespace reg {

namespace {

std::string utf8(const QString& s) {
    return s.toStdString();
}
QString text(const SQLite::Column& c) {
    return QString::fromUtf8(c.getText());
}
QString blankIfEmpty(QString s) {
    return s.isEmpty() ? QStringLiteral(" ") : s;
}

// Lines of the read-back after an insert or an update; the last line picks the row.
const char* const kReadBackHead = "select id,(select naziv from firme where id=C.id_firme) as firma,\n"
                                  "(select oznaka from radnje where id=C.id_radnje) as oznaka\n";

void readBack(store::Database& db, TCekovi& c, const std::string& sql, bool byId) {
    SQLite::Statement st(db.conn(), sql);
    if (byId)
        st.bind(":id", c.id);
    if (!st.executeStep())
        throw std::runtime_error("Upisani ček nije pronađen u bazi.");
    c.id = st.getColumn("id").getInt();
    c.firma = text(st.getColumn("firma"));
    c.oznaka = blankIfEmpty(text(st.getColumn("oznaka")));
}

// The head of the cheque list's select: the cheque with its firm's name, its unit's mark and
// how many times the bank returned it.
const char* const kListHead = "select *,\n"
                              "(select naziv from firme where id=C.id_firme) as firma,\n"
                              "(select oznaka from radnje where id=C.id_radnje) as oznaka,\n"
                              "(select count(*) from povrati where id_ceka=C.id) as povrata\n";

// The positions of a cheque's own columns in the result of a "select * from cekovi C …", looked
// up once per query. The list and the checks of a change read a row through it, so both hold
// the same values for the same stored row (dates through store::readDate, a blank br_rn as " ").
struct ChequeColumns {
    int id, idFirme, idRadnje, idBanke, realizovano, dRealizacije, dPrijema, dDospeca, serBr, brRn, iznos, vracen,
        idSpec;

    explicit ChequeColumns(const SQLite::Statement& st)
        : id(st.getColumnIndex("id")), idFirme(st.getColumnIndex("id_firme")),
          idRadnje(st.getColumnIndex("id_radnje")), idBanke(st.getColumnIndex("id_banke")),
          realizovano(st.getColumnIndex("realizovano")), dRealizacije(st.getColumnIndex("d_realizacije")),
          dPrijema(st.getColumnIndex("d_prijema")), dDospeca(st.getColumnIndex("d_dospeca")),
          serBr(st.getColumnIndex("ser_br")), brRn(st.getColumnIndex("br_rn")), iznos(st.getColumnIndex("iznos")),
          vracen(st.getColumnIndex("vracen")), idSpec(st.getColumnIndex("id_spec")) {}

    // Everything but firma, oznaka and povrata.
    void read(const SQLite::Statement& st, TCekovi& c) const {
        c.id = st.getColumn(id).getInt();
        c.id_firme = st.getColumn(idFirme).getInt();
        c.id_radnje = st.getColumn(idRadnje).getInt();
        c.id_banke = st.getColumn(idBanke).getInt();
        c.id_spec = st.getColumn(idSpec).getInt();
        c.realizovano = st.getColumn(realizovano).getInt64() != 0;
        c.vracen = st.getColumn(vracen).getInt();
        c.d_realizacije = store::readDate(st.getColumn(dRealizacije));
        c.d_prijema = store::readDate(st.getColumn(dPrijema));
        c.d_dospeca = store::readDate(st.getColumn(dDospeca));
        c.ser_br = text(st.getColumn(serBr));
        c.br_rn = blankIfEmpty(text(st.getColumn(brRn)));
        c.iznos = st.getColumn(iznos).getDouble();
    }
};

// The rows of a select that starts with kListHead, handed to onRow one by one.
void readListRows(SQLite::Statement& st, const std::function<void(const TCekovi&)>& onRow) {
    if (!st.executeStep())
        return;
    // The positions of the named columns, looked up once for the whole list.
    const ChequeColumns cols(st);
    const int cFirma = st.getColumnIndex("firma"), cOzn = st.getColumnIndex("oznaka"),
              cPovrata = st.getColumnIndex("povrata");
    // The firm name and the unit mark follow from the ids: one shared text per firm and unit.
    QHash<int, QString> firme, oznake;
    auto shared = [](QHash<int, QString>& cache, int id, const SQLite::Column& col, bool blank) {
        auto it = cache.constFind(id);
        if (it == cache.cend())
            it = cache.insert(id, blank ? blankIfEmpty(text(col)) : text(col));
        return *it;
    };
    TCekovi c;
    do {
        cols.read(st, c);
        c.povrata = st.getColumn(cPovrata).getInt();
        c.firma = shared(firme, c.id_firme, st.getColumn(cFirma), false);
        c.oznaka = shared(oznake, c.id_radnje, st.getColumn(cOzn), true);
        onRow(c);
    } while (st.executeStep());
}

// The stored rows of these cheques as they are now, by id, with the number of the
// specification each is on (0 for none).
struct StoredCheque {
    TCekovi row;
    int brSpec = 0;
};
QHash<int, StoredCheque> readStoredCheques(SQLite::Database& conn, const std::vector<int>& ids) {
    QHash<int, StoredCheque> out;
    if (ids.empty())
        return out;
    SQLite::Statement st(conn, "select *,(select br from specifikacije where id=C.id_spec) as br_spec\n"
                               "from cekovi C where id in (" + idList(ids).toStdString() + ")");
    if (!st.executeStep())
        return out;
    const ChequeColumns cols(st);
    const int brSpec = st.getColumnIndex("br_spec");
    do {
        StoredCheque s;
        cols.read(st, s.row);
        s.brSpec = st.getColumn(brSpec).getInt();
        out.insert(s.row.id, s);
    } while (st.executeStep());
    return out;
}

// What a change compares of the row the list showed with the row stored now.
enum class Compare {
    Correction, // every column the list shows and the correction writes
    Deletion,   // whether it is realized or on a specification, and its amount
};

// What changed since the list showed the cheque, in words; empty when nothing that matters for
// the change did.
QString chequeChange(const TCekovi& shown, const StoredCheque* stored, Compare what) {
    if (!stored)
        return QStringLiteral("obrisan je");
    const TCekovi& now = stored->row;
    QStringList parts;
    if (now.realizovano != shown.realizovano) {
        if (!now.realizovano)
            parts << QStringLiteral("više nije realizovan");
        else if (stored->brSpec != 0)
            parts << QStringLiteral("realizovan je na specifikaciji br. ") + QString::number(stored->brSpec);
        else
            parts << QStringLiteral("realizovan je");
    } else if (now.id_spec != shown.id_spec) {
        parts << (now.id_spec == 0 ? QStringLiteral("skinut je sa specifikacije")
                  : stored->brSpec != 0
                      ? QStringLiteral("stavljen je na specifikaciju br. ") + QString::number(stored->brSpec)
                      : QStringLiteral("stavljen je na specifikaciju"));
    } else if (what == Compare::Correction && now.d_realizacije != shown.d_realizacije) {
        parts << QStringLiteral("promenjen je datum realizacije");
    }
    if (what == Compare::Correction && now.vracen != shown.vracen)
        parts << (shown.vracen == 0 ? QStringLiteral("banka ga je vratila")
                                    : QStringLiteral("promenjeno je stanje povrata"));
    // Amounts are compared as stored: a REAL reads back as the same double every time.
    if (now.iznos != shown.iznos)
        parts << QStringLiteral("iznos je sada ") + store::formatAmount(now.iznos);
    if (what == Compare::Correction) {
        QStringList fields;
        if (now.id_firme != shown.id_firme)
            fields << QStringLiteral("firma");
        if (now.id_radnje != shown.id_radnje)
            fields << QStringLiteral("jedinica");
        if (now.id_banke != shown.id_banke)
            fields << QStringLiteral("banka");
        if (now.d_prijema != shown.d_prijema)
            fields << QStringLiteral("datum prijema");
        if (now.d_dospeca != shown.d_dospeca)
            fields << QStringLiteral("datum dospeća");
        if (now.ser_br != shown.ser_br)
            fields << QStringLiteral("ser.broj");
        if (now.br_rn != shown.br_rn)
            fields << QStringLiteral("broj računa");
        if (!fields.isEmpty())
            parts << QStringLiteral("promenjeno: ") + fields.join(QStringLiteral(", "));
    }
    return parts.join(QStringLiteral("; "));
}

QString staleText(const TCekovi& shown, const QString& change, const QString& redo) {
    return QStringLiteral("Ček sa ser.brojem \"") + shown.ser_br + QStringLiteral("\" je u međuvremenu promenjen (") +
           change + QStringLiteral("): lista je osvežena, proverite podatke i ponovite ") + redo + QLatin1Char('.');
}

void bindChequeColumns(SQLite::Statement& st, const TCekovi& c) {
    st.bind(":id_firme", c.id_firme);
    st.bind(":id_radnje", c.id_radnje);
    st.bind(":id_banke", c.id_banke);
    st.bind(":iznos", c.iznos);
    store::bindDate(st, ":d_prijema", store::toQDate(c.d_prijema));
    store::bindDate(st, ":d_dospeca", store::toQDate(c.d_dospeca));
    st.bind(":ser_br", utf8(c.ser_br));
    st.bind(":br_rn", utf8(c.br_rn));
}

} // namespace

bool usesReceivedRange(const ChequeFilter& f) { return f.serBr.trimmed().isEmpty(); }

bool usesDueRange(const ChequeFilter& f) { return usesReceivedRange(f) && !f.samoVraceni; }

std::string chequePageSql(const ChequeFilter& f) {
    std::string extra;
    if (!f.serBr.isEmpty())
        extra += " and C.ser_br like :ser_br";
    if (f.idFirme)
        extra += " and C.id_firme=" + std::to_string(*f.idFirme);
    if (f.idRadnje)
        extra += " and C.id_radnje=" + std::to_string(*f.idRadnje);
    if (f.idBanke)
        extra += " and C.id_banke=" + std::to_string(*f.idBanke);
    if (f.samoNerealizovani)
        extra += " and C.realizovano=false";
    if (f.samoVraceni)
        extra += " and (C.vracen<>0 or C.id in (select id_ceka from povrati))";

    std::string sql = std::string(kListHead) + "from cekovi C where 1=1\n";
    if (!extra.empty())
        sql += extra + "\n";
    // A serial typed finds its cheque whatever its dates: the person looking for one cheque
    // rarely knows when it was received or falls due.
    if (usesReceivedRange(f))
        sql += "and (c.d_prijema >=:dpOD and c.d_prijema<=:dpDO)\n";
    // A returned cheque waits for a decision whatever its due date: the due-date range (which
    // starts on 1 January) would hide last year's open returns.
    if (usesDueRange(f))
        sql += "and (c.d_dospeca >=:ddOD and c.d_dospeca<=:ddDO)\n";
    sql += "order by c.d_dospeca DESC";
    return sql;
}

void loadCheques(store::Database& db, const ChequeFilter& f,
                 const std::function<void(const TCekovi&)>& onRow) {
    SQLite::Statement st(db.conn(), chequePageSql(f));
    if (!f.serBr.isEmpty())
        st.bind(":ser_br", utf8(QLatin1Char('%') + f.serBr + QLatin1Char('%')));
    if (usesReceivedRange(f)) {
        store::bindDate(st, ":dpOD", f.prijemOd);
        store::bindDate(st, ":dpDO", f.prijemDo);
    }
    if (usesDueRange(f)) {
        store::bindDate(st, ":ddOD", f.dospeceOd);
        store::bindDate(st, ":ddDO", f.dospeceDo);
    }
    readListRows(st, onRow);
}

std::vector<TCekovi> loadCheques(store::Database& db, const ChequeFilter& f) {
    std::vector<TCekovi> rows;
    loadCheques(db, f, [&rows](const TCekovi& c) { rows.push_back(c); });
    return rows;
}

std::vector<TCekovi> loadChequesById(store::Database& db, const std::vector<int>& ids) {
    std::vector<TCekovi> rows;
    if (ids.empty())
        return rows;
    SQLite::Statement st(db.conn(), std::string(kListHead) + "from cekovi C where C.id in (" +
                                        idList(ids).toStdString() + ")\norder by C.id");
    readListRows(st, [&rows](const TCekovi& c) { rows.push_back(c); });
    return rows;
}

QString zeroSelectionSummary() {
    return QStringLiteral("Broj selektovanih čekova = [0/0]       vrednost = [ 0.00 / 0.00 rsd ]");
}

QString chequeSelectionSummary(int selected, int rows, double realized, double unrealized, double total,
                               const QLocale& locale) {
    return QStringLiteral("Broj selektovanih čekova = [") + store::formatCount(selected, locale) +
           QLatin1Char('/') + store::formatCount(rows, locale) + QLatin1Char(']') + QStringLiteral("       vrednost = [ ") +
           store::formatAmount(realized + unrealized, locale) + QStringLiteral(" / ") +
           store::formatAmount(total, locale) + QStringLiteral(" rsd ]") +
           QStringLiteral("       realizovano/nerealizovano = [ ") + store::formatAmount(realized, locale) +
           QStringLiteral(" / ") + store::formatAmount(unrealized, locale) + QStringLiteral(" ]");
}

QString realizedInfo(const TCekovi& c) {
    if (c.realizovano)
        return QStringLiteral(" Realizovano (DA) na dan ") + store::formatDate(c.d_realizacije);
    return QStringLiteral(" Realizovano (NE)");
}

void insertCheque(store::Database& db, TCekovi& c) {
    db.change([&](SQLite::Database& conn) {
        SQLite::Statement st(
            conn, "INSERT INTO cekovi (id_firme,id_radnje,id_banke,iznos,d_prijema,d_dospeca,ser_br,br_rn)\n"
                  "VALUES (:id_firme,:id_radnje,:id_banke,:iznos,:d_prijema,:d_dospeca,:ser_br,:br_rn)");
        bindChequeColumns(st, c);
        st.exec();
        readBack(db, c, std::string(kReadBackHead) + "from cekovi C order by ID DESC limit 1", false);
    });
    c.realizovano = false;
}

void updateCheque(store::Database& db, const TCekovi& shown, TCekovi& c) {
    db.change([&](SQLite::Database& conn) {
        // The correction was made on the row the list showed; the stored row must still be that.
        const auto stored = readStoredCheques(conn, {shown.id});
        const auto it = stored.constFind(shown.id);
        if (const QString change = chequeChange(shown, it == stored.cend() ? nullptr : &*it, Compare::Correction);
            !change.isEmpty())
            throw StaleRow(staleText(shown, change, QStringLiteral("ispravku")).toStdString());
        SQLite::Statement st(
            conn, "UPDATE cekovi SET id_firme=:id_firme,id_radnje=:id_radnje,id_banke=:id_banke,\n"
                  "iznos=:iznos,d_prijema=:d_prijema,d_dospeca=:d_dospeca,ser_br=:ser_br,br_rn=:br_rn\n"
                  "where id=:id");
        bindChequeColumns(st, c);
        st.bind(":id", c.id);
        st.exec();
        readBack(db, c, std::string(kReadBackHead) + "from cekovi C where id=:id limit 1", true);
    });
}

QString idList(const std::vector<int>& ids) {
    QString out;
    for (int id : ids) {
        if (!out.isEmpty())
            out += QLatin1Char(',');
        out += QString::number(id);
    }
    return out;
}

void deleteCheques(store::Database& db, const std::vector<TCekovi>& shown) {
    if (shown.empty())
        return;
    std::vector<int> ids;
    ids.reserve(shown.size());
    for (const TCekovi& c : shown)
        ids.push_back(c.id);
    const std::string list = idList(ids).toStdString();
    db.change([&](SQLite::Database& conn) {
        // Each cheque must still be what the list showed; one that is not stops the whole deletion.
        const auto stored = readStoredCheques(conn, ids);
        QString first;
        int changed = 0;
        for (const TCekovi& c : shown) {
            const auto it = stored.constFind(c.id);
            const QString change = chequeChange(c, it == stored.cend() ? nullptr : &*it, Compare::Deletion);
            if (change.isEmpty())
                continue;
            if (changed++ == 0)
                first = staleText(c, change, QStringLiteral("brisanje"));
        }
        if (changed > 0) {
            if (changed > 1)
                first += QStringLiteral(" Promenjenih čekova među izabranima: ") + QString::number(changed) +
                         QLatin1Char('.');
            throw StaleRow((first + QStringLiteral(" Ništa nije obrisano.")).toStdString());
        }
        conn.exec("DELETE from cekovi where id in (" + list + ")");
        // Rows of returns and decisions without their cheque would point at nothing.
        conn.exec("DELETE from povrati where id_ceka in (" + list + ")");
        conn.exec("DELETE from povrati_odluke where id_ceka in (" + list + ")");
    });
}

int chequesWithReturns(store::Database& db, const std::vector<int>& ids) {
    if (ids.empty())
        return 0;
    SQLite::Statement st(db.conn(), "select count(distinct id_ceka) from povrati where id_ceka in (" +
                                         idList(ids).toStdString() + ")");
    return st.executeStep() ? st.getColumn(0).getInt() : 0;
}

ChequeDeletion planChequeDeletion(const std::vector<const TCekovi*>& selected) {
    ChequeDeletion out;
    for (const TCekovi* c : selected) {
        if (c->realizovano) {
            out.refusedSerials << c->ser_br;
        } else {
            out.ids.push_back(c->id);
            out.rows.push_back(*c);
        }
    }
    out.refusal = deletionRefusalText(out.refusedSerials);
    return out;
}

QString deletionRefusalText(const QStringList& serials) {
    const auto quoted = [](const QString& serial) { return QLatin1Char('"') + serial + QLatin1Char('"'); };
    if (serials.isEmpty())
        return QString();
    if (serials.size() == 1)
        return QStringLiteral("Ček sa ser.brojem: ") + quoted(serials.front()) +
               QStringLiteral(" je realizovan, brisanje nije dozvoljeno!!!");
    // A year's selection may refuse hundreds: one message, with the count and the first ten.
    constexpr qsizetype kNamed = 10;
    const qsizetype n = serials.size();
    QStringList named;
    for (qsizetype i = 0; i < std::min(n, kNamed); ++i)
        named << quoted(serials.at(i));
    QString text = store::formatCount(n) +
                   store::poBroju(n, QStringLiteral(" selektovani ček je realizovan"),
                                  QStringLiteral(" selektovana čeka su realizovana"),
                                  QStringLiteral(" selektovanih čekova je realizovano")) +
                   QStringLiteral(", brisanje nije dozvoljeno!!!\r\nSer. brojevi: ") + named.join(QStringLiteral(", "));
    if (n > kNamed)
        text += QStringLiteral(" i još ") + store::formatCount(n - kNamed);
    return text + QLatin1Char('.');
}


std::optional<ChequeCheckFailure> checkChequeEntry(const ChequeEntryInput& in, double limitMin,
                                                   double limitMax, const QLocale& locale) {
    if (in.firmIndex <= 0)
        return ChequeCheckFailure{ChequeField::Firma, QStringLiteral("Niste izabrali firmu!")};
    if (in.bankIndex <= 0)
        return ChequeCheckFailure{ChequeField::Banka, QStringLiteral("Niste izabrali banku!")};
    if (!(in.iznos > 0))
        return ChequeCheckFailure{ChequeField::Iznos, QStringLiteral("Iznos čeka mora biti veći od nule!")};
    if (in.iznos > limitMax || in.iznos < limitMin)
        return ChequeCheckFailure{ChequeField::Iznos,
                                  QStringLiteral("Iznos čeka mora biti u opsegu od ") +
                                      store::formatAmount(limitMin, locale) + QStringLiteral(" do ") +
                                      store::formatAmount(limitMax, locale) + QLatin1Char('!')};
    if (in.serBr.isEmpty())
        return ChequeCheckFailure{ChequeField::SerBr, QStringLiteral("Niste uneli serijski broj čeka!!")};
    if (in.brRn.isEmpty())
        return ChequeCheckFailure{ChequeField::BrRn, QStringLiteral("Niste uneli broj računa čeka!!")};
    return std::nullopt;
}

} // namespace reg
