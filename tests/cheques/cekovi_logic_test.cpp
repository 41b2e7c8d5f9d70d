// The cheque list's query, the summary texts, the stores and the checks of the cheque dialog.
#include "register/cekovi.h"
#include "store/format.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <gtest/gtest.h>

using namespace reg;
using namespace testing_support;

namespace {

// A temporary register with an empty database. Each test seeds what it needs.
struct Register {
    TempApp app;
    store::Database db{app.dir().database()};
};

// Includes realized cheques and spans 2000 to 2100 on both dates, so only the filter under test
// narrows the result.
ChequeFilter wideFilter() {
    ChequeFilter f;
    f.samoNerealizovani = false;
    f.prijemOd = f.dospeceOd = QDate(2000, 1, 1);
    f.prijemDo = f.dospeceDo = QDate(2100, 1, 1);
    return f;
}

// The serials in the order loadCheques returned the rows.
QStringList serials(const std::vector<TCekovi>& rows) {
    QStringList out;
    for (const TCekovi& c : rows)
        out << c.ser_br;
    return out;
}

} // namespace

TEST(ChequeList, SerialTextIsBoundAndKeepsItsWildcards) {
    Register r;
    const int f = seedFirm(r.db, "F");
    // The serials include a quote, lower-case letters, a non-ASCII letter and a percent sign, to
    // probe matching and binding.
    for (const char* ser : {"A12", "X'12", "ab7", "1x3", "Čk", "100%"}) {
        ChequeSeed c;
        c.idFirme = f;
        c.serBr = QString::fromUtf8(ser);
        seedCheque(r.db, c);
    }
    struct Case {
        QString text;
        QStringList expected;
    };
    // The expectations show the serial text is passed to LIKE as a bound parameter: a quote
    // matches literally and injected SQL finds nothing. ASCII case is ignored, other letters match
    // only in the same case, and _ and % stay wildcards.
    const Case cases[] = {
        {"12", {"A12", "X'12"}},
        {"'", {"X'12"}}, // a quote is matched literally
        {"AB", {"ab7"}}, // ASCII letters regardless of case
        {"čk", {}},      // other letters only exactly
        {"Čk", {"Čk"}},
        {"1_3", {"1x3"}}, // _ and % stay wildcards
        {"1%3", {"1x3"}},
        {"%", {"A12", "X'12", "ab7", "1x3", "Čk", "100%"}},
        {"') or 1=1 --", {}},
    };
    for (const Case& c : cases) {
        ChequeFilter flt = wideFilter();
        flt.serBr = c.text;
        QStringList got = serials(loadCheques(r.db, flt));
        // Both lists are sorted, since order is not what this test checks.
        got.sort();
        QStringList want = c.expected;
        want.sort();
        EXPECT_EQ(got, want) << c.text.toStdString();
    }
}

TEST(ChequeList, FirmUnitBankRealizedAndInclusiveDates) {
    Register r;
    const int f1 = seedFirm(r.db, "Prva"), f2 = seedFirm(r.db, "Druga");
    const int u1 = seedUnit(r.db, f1, "Radnja 1", "R1"), u2 = seedUnit(r.db, f1, "Radnja 2", "");
    const int b1 = seedBank(r.db, "B1"), b2 = seedBank(r.db, "B2");
    // Each cheque is received 30 days before it falls due.
    auto add = [&](const char* ser, int firm, int unit, int bank, QDate due, bool realized = false) {
        ChequeSeed c;
        c.serBr = ser;
        c.idFirme = firm;
        c.idRadnje = unit;
        c.idBanke = bank;
        c.dospece = due;
        c.prijem = due.addDays(-30);
        c.realizovano = realized;
        return seedCheque(r.db, c);
    };
    add("hit", f1, u1, b1, QDate(2024, 3, 15));
    add("hit-later", f1, u1, b1, QDate(2024, 3, 16));
    add("other-unit", f1, u2, b1, QDate(2024, 3, 15));
    add("other-bank", f1, u1, b2, QDate(2024, 3, 15));
    add("other-firm", f2, -1, b1, QDate(2024, 3, 15));
    add("realized", f1, u1, b1, QDate(2024, 3, 15), true);

    ChequeFilter flt = wideFilter();
    flt.idFirme = f1;
    flt.idRadnje = u1;
    flt.idBanke = b1;
    // The latest due date comes first. realized is included because samoNerealizovani is off.
    EXPECT_EQ(serials(loadCheques(r.db, flt)),
              QStringList({"hit-later", "hit", "realized"})); // latest due first
    flt.samoNerealizovani = true;
    EXPECT_EQ(serials(loadCheques(r.db, flt)), QStringList({"hit-later", "hit"}));
    // A due range of one day holds exactly that day.
    flt.dospeceOd = flt.dospeceDo = QDate(2024, 3, 15);
    EXPECT_EQ(serials(loadCheques(r.db, flt)), QStringList({"hit"}));
    // Received range, inclusive at both ends.
    flt = wideFilter();
    // 15.03.2024 minus 30 days is 14.02.2024, since February 2024 has 29 days. The five cheques
    // due on the 15th match, and hit-later, received on the 15th of February, does not.
    flt.prijemOd = QDate(2024, 2, 14);
    flt.prijemDo = QDate(2024, 2, 14);
    EXPECT_EQ(loadCheques(r.db, flt).size(), 5u);

    // The display texts: firm name, unit mark (a blank when none), account (a blank when empty).
    flt = wideFilter();
    flt.idFirme = f2;
    const auto rows = loadCheques(r.db, flt);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].firma, "Druga");
    // No unit gives a mark of a single blank.
    EXPECT_EQ(rows[0].oznaka, " ");
    EXPECT_EQ(store::formatDate(rows[0].d_dospeca), "15.03.2024.");
    flt.idFirme = f1;
    flt.idRadnje = u2;
    // A unit whose mark is empty also shows a single blank.
    EXPECT_EQ(loadCheques(r.db, flt).at(0).oznaka, " ");
    // A firm that no longer exists: an empty name.
    add("ghost", 999, 77, b1, QDate(2030, 1, 1));
    flt = wideFilter();
    flt.idFirme = 999;
    ASSERT_EQ(loadCheques(r.db, flt).size(), 1u);
    EXPECT_EQ(loadCheques(r.db, flt).at(0).firma, "");
    EXPECT_EQ(loadCheques(r.db, flt).at(0).oznaka, " ");

    // Ids are written as integers, the serial and the dates as parameters.
    flt = wideFilter();
    flt.serBr = "x";
    flt.idFirme = 7;
    flt.samoNerealizovani = true;
    // Ids are written into the SQL as integers, while the serial appears only as the :ser_br
    // parameter.
    const std::string sql = chequePageSql(flt);
    EXPECT_NE(sql.find(" and C.ser_br like :ser_br and C.id_firme=7 and C.realizovano=false\n"),
              std::string::npos);
    EXPECT_NE(sql.find("from cekovi C where 1=1\n"), std::string::npos);
}

TEST(ChequeList, ASerialFindsItsChequeWhateverItsDates) {
    Register r;
    const int firm = seedFirm(r.db, "Prva"), bank = seedBank(r.db, "B1");
    seedCheque(r.db, {.idFirme = firm, .idBanke = bank, .prijem = QDate(2017, 6, 1), .dospece = QDate(2017, 7, 1),
                      .serBr = "9622931"});
    seedCheque(r.db, {.idFirme = firm, .idBanke = bank, .prijem = QDate(2026, 12, 1), .dospece = QDate(2026, 12, 10),
                      .serBr = "9622932"});
    // The page's start-up ranges leave out the cheque of 2017 ...
    ChequeFilter flt;
    flt.prijemOd = QDate(2018, 1, 1);
    flt.prijemDo = QDate(2026, 12, 31);
    flt.dospeceOd = QDate(2026, 1, 1);
    flt.dospeceDo = QDate(2026, 12, 31);
    EXPECT_EQ(serials(loadCheques(r.db, flt)), QStringList({"9622932"}));
    // ... but not when its serial is typed; the other filters still hold.
    flt.serBr = "962293";
    // Typing a serial lifts the date ranges, so the 2017 cheque appears too, after the later one.
    EXPECT_EQ(serials(loadCheques(r.db, flt)), QStringList({"9622932", "9622931"}));
    flt.samoNerealizovani = true;
    // No cheque has this bank id, so the remaining filters still apply and leave nothing.
    flt.idBanke = bank + 1;
    EXPECT_TRUE(loadCheques(r.db, flt).empty());
}

TEST(ChequeList, OnlyReturnedShowsLastYearsOpenReturnsWhateverTheDueDate) {
    Register r;
    const int firm = seedFirm(r.db, "Prva"), bank = seedBank(r.db, "B1");
    auto add = [&](const char* ser, QDate due, int vracen) {
        const int id = seedCheque(r.db, {.idFirme = firm, .idBanke = bank, .prijem = due.addDays(-30),
                                         .dospece = due, .serBr = ser});
        // The vracen value is set directly, since the seed has no field for it.
        r.db.change([&](SQLite::Database& c) {
            c.exec("update cekovi set vracen=" + std::to_string(vracen) + " where id=" + std::to_string(id));
        });
    };
    add("decembar-vracen", QDate(2025, 12, 20), 1);
    add("decembar-utuzen", QDate(2025, 12, 28), 2);
    add("decembar", QDate(2025, 12, 20), 0);
    add("januar-vracen", QDate(2026, 1, 5), 1);
    add("januar", QDate(2026, 1, 5), 0);

    // The page's start-up range: this year's due dates, received since 2018.
    ChequeFilter flt;
    flt.prijemOd = QDate(2018, 1, 1);
    flt.prijemDo = QDate(2026, 12, 31);
    flt.dospeceOd = QDate(2026, 1, 1);
    flt.dospeceDo = QDate(2026, 12, 31);
    EXPECT_EQ(serials(loadCheques(r.db, flt)), QStringList({"januar-vracen", "januar"}));
    // Only-returned keeps the cheques with vracen of 1 or 2 due in December 2025 or this year, and
    // ignores the due range. The two cheques with vracen 0 are dropped.
    flt.samoVraceni = true;
    EXPECT_EQ(serials(loadCheques(r.db, flt)),
              QStringList({"januar-vracen", "decembar-utuzen", "decembar-vracen"}));
    // The received range still holds.
    flt.prijemOd = QDate(2025, 12, 1);
    EXPECT_EQ(serials(loadCheques(r.db, flt)), QStringList({"januar-vracen"}));
}

TEST(ChequeDeletion, OneMessageForAllRefusedCheques) {
    const auto serials = [](int n) {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out << QStringLiteral("S%1").arg(i);
        return out;
    };
    // The text follows the count: no refusal gives an empty text, one cheque is named alone, and
    // 2, 5 and 21 each take their own Serbian plural. At most ten serials are listed, and the rest
    // are counted, so 21 ends in "i još 11".
    const std::pair<int, QString> cases[] = {
        {0, ""},
        {1, "Ček sa ser.brojem: \"S1\" je realizovan, brisanje nije dozvoljeno!!!"},
        {2, "2 selektovana čeka su realizovana, brisanje nije dozvoljeno!!!\r\nSer. brojevi: \"S1\", \"S2\"."},
        {5, "5 selektovanih čekova je realizovano, brisanje nije dozvoljeno!!!\r\n"
            "Ser. brojevi: \"S1\", \"S2\", \"S3\", \"S4\", \"S5\"."},
        {21, "21 selektovani ček je realizovan, brisanje nije dozvoljeno!!!\r\n"
             "Ser. brojevi: \"S1\", \"S2\", \"S3\", \"S4\", \"S5\", \"S6\", \"S7\", \"S8\", \"S9\", "
             "\"S10\" i još 11."},
    };
    for (const auto& [n, text] : cases)
        EXPECT_EQ(deletionRefusalText(serials(n)), text) << n;
}

TEST(ChequeList, SummaryTexts) {
    // With no selection, a fixed text with 0.00 amounts is shown.
    EXPECT_EQ(zeroSelectionSummary(),
              QStringLiteral("Broj selektovanih čekova = [0/0]       vrednost = [ 0.00 / 0.00 rsd ]"));
    const QLocale sr(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia);
    // The selected value 3.000,00 is the realized 1.000,00 plus the unrealized 2.000,00, set
    // against the total of 5.000,00, all formatted in the Serbian locale.
    EXPECT_EQ(chequeSelectionSummary(3, 5, 1000, 2000, 5000, sr),
              QStringLiteral("Broj selektovanih čekova = [3/5]       vrednost = [ 3.000,00 / 5.000,00 rsd ]"
                             "       realizovano/nerealizovano = [ 1.000,00 / 2.000,00 ]"));
    // Counts are grouped as amounts are.
    EXPECT_TRUE(chequeSelectionSummary(1027, 100020, 0, 0, 0, sr)
                    .startsWith(QStringLiteral("Broj selektovanih čekova = [1.027/100.020]")));
    TCekovi c;
    // A default cheque is unrealized.
    EXPECT_EQ(realizedInfo(c), " Realizovano (NE)");
    c.realizovano = true;
    c.d_realizacije = store::fromQDate(QDate(2024, 3, 20));
    EXPECT_EQ(realizedInfo(c), " Realizovano (DA) na dan 20.03.2024.");
}

TEST(ChequeStore, InsertReadsBackUpdateRereadsNames) {
    Register r;
    const int f1 = seedFirm(r.db, "Prva"), f2 = seedFirm(r.db, "Druga");
    const int u2 = seedUnit(r.db, f2, "Radnja", "R2");
    const int b = seedBank(r.db, "B");

    TCekovi c;
    c.id_firme = f1;
    c.id_radnje = -1;
    c.id_banke = b;
    c.iznos = 1234.5;
    c.d_prijema = store::fromQDate(QDate(2024, 3, 15));
    c.d_dospeca = store::fromQDate(QDate(2024, 4, 15));
    // A quote in the serial must be stored unchanged.
    c.ser_br = "O'Neil";
    c.br_rn = "160-0000000123456-54";
    insertCheque(r.db, c);
    EXPECT_GT(c.id, 0);
    EXPECT_EQ(c.firma, "Prva");
    EXPECT_EQ(c.oznaka, " ");

    auto st = r.db.query("select * from cekovi where id=" + std::to_string(c.id));
    ASSERT_TRUE(st.executeStep());
    // Dates are stored as Julian day numbers counted from noon, so midnight on 15.03.2024 is
    // 2460384.5.
    EXPECT_DOUBLE_EQ(st.getColumn("d_prijema").getDouble(), 2460384.5); // the stored form
    EXPECT_EQ(st.getColumn("realizovano").getInt(), 0);
    EXPECT_EQ(st.getColumn("id_spec").getInt(), 0);
    EXPECT_EQ(st.getColumn("ser_br").getString(), "O'Neil");
    EXPECT_EQ(st.getColumn("id_radnje").getInt(), -1);
    st.reset();

    // updateCheque compares against the row as the list showed it, so the shown row is read back
    // first.
    const TCekovi shown = loadCheques(r.db, wideFilter()).at(0);
    c.id_firme = f2;
    c.id_radnje = u2;
    c.iznos = 999;
    // The update rereads the firm name and unit mark for the new ids.
    updateCheque(r.db, shown, c);
    EXPECT_EQ(c.firma, "Druga");
    EXPECT_EQ(c.oznaka, "R2");
    auto st2 = r.db.query("select iznos, id_firme from cekovi where id=" + std::to_string(c.id));
    ASSERT_TRUE(st2.executeStep());
    EXPECT_DOUBLE_EQ(st2.getColumn("iznos").getDouble(), 999);
    EXPECT_EQ(st2.getColumn("id_firme").getInt(), f2);
}

TEST(ChequeStore, DeletionRefusesRealizedAndDeletesTheRestAtOnce) {
    Register r;
    const int f = seedFirm(r.db, "F");
    std::vector<TCekovi> rows(3);
    for (int i = 0; i < 3; ++i) {
        ChequeSeed s;
        s.idFirme = f;
        s.serBr = QStringLiteral("S%1").arg(i + 1);
        // Only the second cheque is realized.
        s.realizovano = i == 1;
        rows[i].id = seedCheque(r.db, s);
        rows[i].ser_br = s.serBr;
        rows[i].realizovano = s.realizovano;
        rows[i].iznos = s.iznos;
    }
    // The plan keeps the unrealized cheques in their input order and refuses the realized one with
    // a single message.
    const ChequeDeletion plan = planChequeDeletion({&rows[0], &rows[1], &rows[2]});
    EXPECT_EQ(plan.ids, std::vector<int>({rows[0].id, rows[2].id}));
    EXPECT_EQ(plan.refusal, "Ček sa ser.brojem: \"S2\" je realizovan, brisanje nije dozvoljeno!!!");
    // Ids are joined with commas and no spaces.
    EXPECT_EQ(idList(plan.ids), QStringLiteral("%1,%2").arg(rows[0].id).arg(rows[2].id));

    ASSERT_EQ(plan.rows.size(), 2u);
    EXPECT_EQ(plan.rows[1].ser_br, "S3");
    deleteCheques(r.db, plan.rows);
    // An empty list deletes nothing and raises nothing.
    deleteCheques(r.db, {}); // nothing to do
    auto st = r.db.query("select id from cekovi");
    ASSERT_TRUE(st.executeStep());
    EXPECT_EQ(st.getColumn("id").getInt(), rows[1].id);
    EXPECT_FALSE(st.executeStep());
}

// A correction is written only while the stored row is still the row the list showed.
TEST(ChequeStore, CorrectionRefusedWhenTheRowChangedSinceTheListShowedIt) {
    Register r;
    const int f = seedFirm(r.db, "F"), b1 = seedBank(r.db, "B1"), b2 = seedBank(r.db, "B2");
    // The specification is number 804, which the refusal texts name.
    const int spec = seedSpec(r.db, 804, f, b1, b2, 1000);
    struct Case {
        // Each SQL is run behind the list's back. $ stands for the cheque's id.
        std::string sql; // run on the cheque ($ is its id) behind the list's back
        QString change;  // what the refusal says changed
    };
    const Case cases[] = {
        {"update cekovi set iznos=1500 where id=$", "iznos je sada " + store::formatAmount(1500)},
        {"update cekovi set realizovano=1, id_spec=" + std::to_string(spec) + ", d_realizacije=2460400.5 where id=$",
         "realizovan je na specifikaciji br. 804"},
        {"delete from cekovi where id=$", "obrisan je"},
        // Realized and taken off the specification again meanwhile.
        {"update cekovi set d_realizacije=2460400.5 where id=$", "promenjen je datum realizacije"},
        {"update cekovi set vracen=1 where id=$", "banka ga je vratila"},
        {"update cekovi set id_banke=" + std::to_string(b2) + ", d_dospeca=d_dospeca+1 where id=$",
         "promenjeno: banka, datum dospeća"},
        {"update cekovi set ser_br='1002', br_rn=null, id_radnje=null where id=$",
         "promenjeno: jedinica, ser.broj, broj računa"},
        {"update cekovi set iznos=900, id_firme=0 where id=$",
         "iznos je sada " + store::formatAmount(900) + "; promenjeno: firma"},
    };
    for (const Case& c : cases) {
        // The seeded cheque's serial is 1001, the one the filter and the messages use.
        const int id = seedCheque(r.db, {.idFirme = f, .idRadnje = 7, .idBanke = b1});
        ChequeFilter flt = wideFilter();
        flt.serBr = "1001";
        TCekovi shown;
        for (const TCekovi& row : loadCheques(r.db, flt))
            if (row.id == id)
                shown = row;
        ASSERT_EQ(shown.id, id);
        std::string sql = c.sql;
        // The single $ is replaced by the id of the cheque just seeded.
        sql.replace(sql.find('$'), 1, std::to_string(id));
        r.db.conn().exec(sql);
        const int before = count(r.db, "cekovi");

        TCekovi edited = shown;
        edited.iznos = 2500;
        edited.ser_br = "EDITED";
        try {
            updateCheque(r.db, shown, edited);
            // Reaching this line means the stale row was written over.
            ADD_FAILURE() << "written over: " << c.sql;
        } catch (const StaleRow& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      "Ček sa ser.brojem \"1001\" je u međuvremenu promenjen (" + c.change +
                          "): lista je osvežena, proverite podatke i ponovite ispravku.")
                << c.sql;
        }
        // A refused correction leaves the row count unchanged, writes neither the new serial nor
        // the new amount, and leaves no transaction open.
        EXPECT_EQ(count(r.db, "cekovi"), before) << c.sql;
        auto st = r.db.query("select count(*) from cekovi where ser_br='EDITED' or iznos=2500");
        st.executeStep();
        EXPECT_EQ(st.getColumn(0).getInt(), 0) << c.sql;
        EXPECT_FALSE(r.db.inTransaction());
        // The table is emptied so the next case starts from one fresh cheque.
        r.db.conn().exec("delete from cekovi");
    }
}

// Stored forms the list reads into something else (NULL as 0 or " ", a date as text or as an
// integer, an amount with no exact binary form) still compare equal to what the list showed.
TEST(ChequeStore, CorrectionOfRowsAsTheListReadThem) {
    Register r;
    const int f = seedFirm(r.db, "F"), b = seedBank(r.db, "B");
    const std::string cols = "(id_firme,id_radnje,id_banke,iznos,d_prijema,d_dospeca,ser_br,br_rn,realizovano,"
                             "d_realizacije,id_spec,vracen) values ";
    const std::string firmBank = std::to_string(f) + ",null," + std::to_string(b) + ",";
    // The stored forms include NULL units, accounts, dates and flags, a text date-time,
    // whole-number and quarter-day dates, an amount stored as text and a large amount.
    const char* const rows[] = {
        "1234.56,2460370.5,2460384.5,'A',null,0,null,null,null)",
        "0.1,2460370,2460384,'B','',0,'2024-03-20 10:30:00',0,0)",
        "'1500.5',2460370.5,2460384.5,null,' ',null,45000,null,2)",
        "99999999.99,2460370.25,2460384.75,'D','160-1',0,2460390.5,0,0)",
    };
    for (const char* row : rows)
        r.db.conn().exec("insert into cekovi " + cols + "(" + firmBank + row);
    const std::vector<TCekovi> shown = loadCheques(r.db, wideFilter());
    ASSERT_EQ(shown.size(), std::size(rows));
    for (const TCekovi& c : shown) {
        TCekovi edited = c;
        edited.ser_br = QStringLiteral("X") + QString::number(c.id);
        // Each row read by the list and corrected unchanged apart from its serial must pass the
        // comparison.
        EXPECT_NO_THROW(updateCheque(r.db, c, edited)) << c.id;
    }
    auto st = r.db.query("select count(*) from cekovi where ser_br like 'X%'");
    st.executeStep();
    EXPECT_EQ(st.getColumn(0).getInt(), static_cast<int>(std::size(rows)));
}

// A deletion goes ahead only while every cheque is still as shown; one changed stops it whole.
TEST(ChequeStore, DeletionRefusedWholeWhenAnyChequeChanged) {
    Register r;
    const int f = seedFirm(r.db, "F"), b = seedBank(r.db, "B");
    const int spec = seedSpec(r.db, 804, f, b, b, 1000);
    struct Case {
        // $ followed by a digit n stands for the id of the n-th seeded cheque.
        std::string sql; // run behind the list's back; $1 … $3 are the three cheques
        QString message;
    };
    const QString tail = ": lista je osvežena, proverite podatke i ponovite brisanje.";
    const Case cases[] = {
        {"update cekovi set realizovano=1, id_spec=" + std::to_string(spec) + " where id=$2",
         "Ček sa ser.brojem \"S2\" je u međuvremenu promenjen (realizovan je na specifikaciji br. 804)" + tail +
             " Ništa nije obrisano."},
        {"update cekovi set id_spec=" + std::to_string(spec) + " where id=$3",
         "Ček sa ser.brojem \"S3\" je u međuvremenu promenjen (stavljen je na specifikaciju br. 804)" + tail +
             " Ništa nije obrisano."},
        {"update cekovi set iznos=1000.01 where id=$1; delete from cekovi where id=$3",
         "Ček sa ser.brojem \"S1\" je u međuvremenu promenjen (iznos je sada " + store::formatAmount(1000.01) +
             ")" + tail + " Promenjenih čekova među izabranima: 2. Ništa nije obrisano."},
    };
    for (const Case& c : cases) {
        std::vector<int> ids;
        for (const char* ser : {"S1", "S2", "S3"})
            ids.push_back(seedCheque(r.db, {.idFirme = f, .idBanke = b, .serBr = ser}));
        // A return row is attached to the first cheque. The check below expects it to survive each
        // refused deletion.
        r.db.conn().exec("insert into povrati (id_ceka, id_spec, br_spec, datum, razlog) values (" +
                         std::to_string(ids[0]) + ", 3, 7, 45000, 'Nema pokrića')");
        const std::vector<TCekovi> shown = loadCheques(r.db, wideFilter());
        ASSERT_EQ(shown.size(), 3u);
        std::string sql = c.sql;
        for (size_t pos; (pos = sql.find('$')) != std::string::npos;)
            sql.replace(pos, 2, std::to_string(ids[sql[pos + 1] - '1']));
        r.db.conn().exec(sql);
        const int cheques = count(r.db, "cekovi");

        try {
            deleteCheques(r.db, shown);
            ADD_FAILURE() << "deleted: " << c.sql;
        } catch (const StaleRow& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), c.message) << c.sql;
        }
        // A refused deletion removes no cheque and no return row.
        EXPECT_EQ(count(r.db, "cekovi"), cheques) << c.sql;
        EXPECT_EQ(count(r.db, "povrati"), 1) << c.sql;
        // Both tables are emptied so the next case seeds fresh cheques.
        r.db.conn().exec("delete from cekovi; delete from povrati");
    }
}

TEST(ChequeEntryChecks, OrderMessagesAndInclusiveLimits) {
    const QString range = QStringLiteral("Iznos čeka mora biti u opsegu od 500.00 do 5,000.00!");
    const QString positive = QStringLiteral("Iznos čeka mora biti veći od nule!");
    struct Case {
        ChequeEntryInput in;
        double min, max;
        std::optional<ChequeField> field;
        QString message;
    };
    // Passing input: firm and bank index 1, amount 1000, and a non-empty serial and account.
    const ChequeEntryInput ok{1, 1, 1000, "S", "R"};
    auto with = [&](auto change) {
        ChequeEntryInput in = ok;
        change(in);
        return in;
    };
    // The checks run in this order: firm, then bank, then amount (positive before range), then
    // serial, then account. Only the first failure is reported, and both limits are inclusive.
    const Case cases[] = {
        {ok, 500, 5000, std::nullopt, ""},
        // Everything wrong: the firm comes first.
        {{-1, -1, -3, "", ""}, 500, 5000, ChequeField::Firma, "Niste izabrali firmu!"},
        {with([](auto& i) { i.firmIndex = 0; }), 500, 5000, ChequeField::Firma, "Niste izabrali firmu!"},
        {{1, 0, 0, "", ""}, 500, 5000, ChequeField::Banka, "Niste izabrali banku!"},
        {with([](auto& i) {
             i.iznos = 0;
             i.serBr = "";
         }),
         500, 5000, ChequeField::Iznos, positive},
        {with([](auto& i) { i.iznos = -10; }), 500, 5000, ChequeField::Iznos, positive},
        {with([](auto& i) { i.iznos = 499.99; }), 500, 5000, ChequeField::Iznos, range},
        {with([](auto& i) { i.iznos = 500; }), 500, 5000, std::nullopt, ""},
        {with([](auto& i) { i.iznos = 5000; }), 500, 5000, std::nullopt, ""},
        {with([](auto& i) { i.iznos = 5000.01; }), 500, 5000, ChequeField::Iznos, range},
        {with([](auto& i) { i.iznos = 5500; }), 6000, 5000, ChequeField::Iznos,
         "Iznos čeka mora biti u opsegu od 6,000.00 do 5,000.00!"},
        {with([](auto& i) {
             i.serBr = "";
             i.brRn = "";
         }),
         500, 5000, ChequeField::SerBr, "Niste uneli serijski broj čeka!!"},
        {with([](auto& i) { i.brRn = ""; }), 500, 5000, ChequeField::BrRn, "Niste uneli broj računa čeka!!"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // The C locale gives the "5,000.00" form seen in the range messages.
        const auto failure = checkChequeEntry(c.in, c.min, c.max, QLocale::c());
        ASSERT_EQ(failure.has_value(), c.field.has_value()) << "case " << i;
        if (failure) {
            EXPECT_EQ(failure->field, *c.field) << "case " << i;
            EXPECT_EQ(failure->message, c.message) << "case " << i;
        }
    }
}
