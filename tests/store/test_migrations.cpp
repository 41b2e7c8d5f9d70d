// The upgrade of a version-1 register: the charges of its returns split across their cheques
// never silently, the due date a return found, and the message the person gets.
#include "store/database.h"
#include "store/migrations.h"
#include "support/fixture.h"

#include <QFile>
#include <QRegularExpression>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using testing_support::TempApp;

namespace {

// Gives an empty array when the file cannot be opened.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The register written before returns were recorded (cheques 1 "S1" and 2 "S2" on specification
// 1, cheque 3 "S3" on none), brought to version 1, with what the version-1 program wrote on top.
struct Version1Register {
    // Declared before db, so it is built first; TempApp(false) gives no register file, and the SQL
    // script below creates one.
    TempApp app{false};
    store::Database db;

    explicit Version1Register(const std::string& written) {
        // The script lies beside the test sources; QT_TESTCASE_SOURCEDIR is joined to the literal
        // by string concatenation.
        QFile sql(QStringLiteral(QT_TESTCASE_SOURCEDIR "/data/registar-pre-povrati.sql"));
        if (!sql.open(QIODevice::ReadOnly))
            throw std::runtime_error("no registar-pre-povrati.sql");
        {
            // A separate raw connection in its own block, closed before the wrapper opens the same
            // file.
            SQLite::Database raw(app.dir().database().toStdString(),
                                 SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            raw.exec(sql.readAll().toStdString());
        }
        db.setPath(app.dir().database());
        // Exactly one migration must run to reach version 1; any other count means the script is
        // not the register these cases expect.
        if (store::migrate(db, 1).ran != 1)
            throw std::runtime_error("not brought to version 1");
        // Runs as one exec, so a case may hold several statements.
        db.conn().exec(written);
    }

    // povrati, by id: the charges in paras, the note, the due date (0 for none).
    struct Row {
        // Paras: the stored amount times 100, rounded by llround so that a value such as 74.999999
        // still gives 7500.
        long long troskovi;
        QString napomena;
        double dDospeca;
    };
    std::vector<Row> rows() {
        SQLite::Statement st(db.conn(),
                             "select troskovi, napomena, coalesce(d_dospeca,0) from povrati order by id");
        std::vector<Row> out;
        while (st.executeStep())
            out.push_back({std::llround(st.getColumn(0).getDouble() * 100),
                           QString::fromStdString(st.getColumn(1).getString()), st.getColumn(2).getDouble()});
        return out;
    }
};

// 10.04.2024. and 11.04.2024. as the program stores them.
const std::string kD = "2460410.5", kD1 = "2460411.5";

// Each tuple is cheque id, specification id, specification number, date, reason, charges and note.
std::string returns(const std::string& values) {
    return "insert into povrati (id_ceka,id_spec,br_spec,datum,razlog,troskovi,napomena) values " + values +
           ";";
}

// The note each cheque gets when 150,00 written on both of two cheques becomes 75,00 each.
const QString k150 =
    QStringLiteral("Troškovi 150,00 podeljeni na 2 čeka pri prelasku na novu verziju; ranije "
                   "upisano po čeku: 150,00");

} // namespace

TEST(Migrations, ChargesWrittenOnEveryChequeAreSplitNotedAndReportedOnce) {
    struct Expected {
        int brSpec;
        QStringList serials;
        long long perCheque;
        std::vector<long long> shares;
    };
    struct Case {
        const char* what;
        std::string written;
        std::vector<std::pair<long long, QString>> rows; // charges in paras and note, by id
        std::vector<Expected> changed;
    };
    // Every cheque is off any specification, unrealized and held after its return.
    const std::string held = "update cekovi set id_spec=0,realizovano=0,vracen=1;";
    // Charges written in full on every cheque of one return are split, whether the return was
    // entered as one statement or as separate returns with the same specification, date and
    // charges. 150,00 over two cheques is 7500 paras each; 100,00 over three is 10000 / 3 = 3333
    // with one para over, which goes to the first cheque. A typed note is kept and the split note
    // follows after "; ". Returns that differ in date or charges, and those without charges, stay
    // as they were and nothing is reported.
    const Case cases[] = {
        {"one return of two cheques entered at once, a note typed",
         returns("(1,1,1," + kD + ",'Račun ugašen',150,'poziv'),(2,1,1," + kD +
                 ",'Račun ugašen',150,'poziv')") +
             held,
         {{7500, "poziv; " + k150}, {7500, "poziv; " + k150}},
         {{1, {"S1", "S2"}, 15000, {7500, 7500}}}},
        {"two one-cheque returns of specification 12 entered apart the same day, 150,00 each",
         returns("(1,1,12," + kD + ",'Nema pokrića',150,'')") +
             returns("(2,1,12," + kD + ",'Nema pokrića',150,'')") + held,
         {{7500, k150}, {7500, k150}},
         {{12, {"S1", "S2"}, 15000, {7500, 7500}}}},
        {"three cheques: the first takes the odd para; no note at all",
         returns("(1,1,3," + kD + ",'Ostalo',100,null),(2,1,3," + kD + ",'Ostalo',100,null),(3,1,3," + kD +
                 ",'Ostalo',100,null)"),
         {{3334, "Troškovi 100,00 podeljeni na 3 čeka pri prelasku na novu verziju; ranije upisano po čeku: "
                 "100,00"},
          {3333, "Troškovi 100,00 podeljeni na 3 čeka pri prelasku na novu verziju; ranije upisano po čeku: "
                 "100,00"},
          {3333, "Troškovi 100,00 podeljeni na 3 čeka pri prelasku na novu verziju; ranije upisano po čeku: "
                 "100,00"}},
         {{3, {"S1", "S2", "S3"}, 10000, {3334, 3333, 3333}}}},
        {"returns apart by date or charges, and a return without charges, stay as they were",
         returns("(1,1,12," + kD + ",'Nema pokrića',150,''),(2,1,12," + kD1 + ",'Nema pokrića',150,'')," +
                 "(3,1,12," + kD + ",'Nema pokrića',120,''),(1,2,13," + kD + ",'Ostalo',0,'x'),(2,2,13," +
                 kD + ",'Ostalo',0,'x')"),
         {{15000, ""}, {15000, ""}, {12000, ""}, {0, "x"}, {0, "x"}},
         {}},
    };
    for (const Case& c : cases) {
        Version1Register r(c.written);
        // The default target is the latest version, one step above 1 here.
        const store::MigrationResult first = store::migrate(r.db);
        EXPECT_EQ(first.ran, 1) << c.what;

        const auto rows = r.rows();
        // ASSERT stops the case before a short result would be indexed.
        ASSERT_EQ(rows.size(), c.rows.size()) << c.what;
        for (size_t k = 0; k < rows.size(); ++k) {
            EXPECT_EQ(rows[k].troskovi, c.rows[k].first) << c.what << ", row " << k;
            EXPECT_EQ(rows[k].napomena, c.rows[k].second) << c.what << ", row " << k;
        }

        const std::vector<Expected>& expected = c.changed;
        ASSERT_EQ(first.changedCharges.size(), expected.size()) << c.what;
        for (size_t k = 0; k < expected.size(); ++k) {
            const store::ChangedCharges& got = first.changedCharges[k];
            EXPECT_EQ(got.brSpec, expected[k].brSpec) << c.what;
            // Every case dates its returns kD, 10.04.2024.
            EXPECT_EQ(store::formatDate(got.datum), "10.04.2024.") << c.what;
            EXPECT_EQ(got.serials, expected[k].serials) << c.what;
            // perCheque is what was written on each cheque before, and the shares are what each
            // cheque holds now.
            EXPECT_EQ(std::llround(got.perCheque * 100), expected[k].perCheque) << c.what;
            std::vector<long long> shares;
            for (double s : got.shares)
                shares.push_back(std::llround(s * 100));
            EXPECT_EQ(shares, expected[k].shares) << c.what;
        }
        // The message is empty exactly when no return changed.
        EXPECT_EQ(store::changedChargesMessage(first.changedCharges, "baza.db").isEmpty(), expected.empty())
            << c.what;

        // The second start changes nothing, not a byte, and has nothing to say.
        r.db.close();
        // The connection is closed first, so the file is read with nothing open on it.
        const QByteArray before = fileBytes(r.app.dir().database());
        // migrate opens the closed connection again through the same Database.
        const store::MigrationResult second = store::migrate(r.db);
        EXPECT_EQ(second.ran, 0) << c.what;
        EXPECT_TRUE(second.changedCharges.empty()) << c.what;
        EXPECT_TRUE(store::changedChargesMessage(second.changedCharges, "baza.db").isEmpty()) << c.what;
        r.db.close();
        // Equal bytes mean no write at all, not only no change to the rows.
        EXPECT_EQ(fileBytes(r.app.dir().database()), before) << c.what;
    }
}

// A return keeps the cheque's due date only while the cheque has stayed off any specification,
// held or handed to collection. Once the cheque went out again, with a new due date or taken by a
// run, the date is unknown and stored as 0. With two returns, only the later one keeps the current
// date, 2460425.5.
TEST(Migrations, AReturnKeepsTheChequesDueDateOnlyWhereNothingSinceCouldHaveMovedIt) {
    // Cheque 1's due date is 2460385.5 until something moves it.
    const std::string once = returns("(1,1,1," + kD + ",'Nema pokrića',0,'')");
    // The second return is on another specification, a day later.
    const std::string twice = once + returns("(1,2,2," + kD1 + ",'Nema pokrića',0,'')");
    const struct {
        const char* what;
        std::string written;
        std::vector<double> due; // by return, 0 for unknown
    } cases[] = {
        {"held since the return",
         once + "update cekovi set id_spec=0,realizovano=0,vracen=1 where id=1",
         {2460385.5}},
        {"handed to collection since",
         once + "update cekovi set id_spec=0,realizovano=0,vracen=2 where id=1",
         {2460385.5}},
        {"sent to collection again with a new due date typed",
         once + "update cekovi set id_spec=0,realizovano=0,vracen=0,d_dospeca=2460420.5 where id=1",
         {0}},
        {"sent to collection again and taken by a run that corrected its due date",
         once + "update cekovi set id_spec=2,realizovano=1,vracen=0,d_dospeca=2460425.5 where id=1",
         {0}},
        {"returned twice, held since the second return",
         twice + "update cekovi set id_spec=0,realizovano=0,vracen=1,d_dospeca=2460425.5 where id=1",
         {0, 2460425.5}},
    };
    for (const auto& c : cases) {
        Version1Register r(c.written);
        ASSERT_EQ(store::migrate(r.db).ran, 1) << c.what;
        const auto rows = r.rows();
        ASSERT_EQ(rows.size(), c.due.size()) << c.what;
        for (size_t k = 0; k < rows.size(); ++k)
            EXPECT_EQ(rows[k].dDospeca, c.due[k]) << c.what << ", return " << k;
    }
}

TEST(Migrations, TheNoteIsInSerbianWhateverTheMachinesSettings) {
    // The tests run in the C locale, which would write 150.00.
    ASSERT_EQ(QLocale().decimalPoint(), ".");
    const struct {
        double charges;
        int cheques;
        const char* note;
    } cases[] = {
        {150, 2,
         "Troškovi 150,00 podeljeni na 2 čeka pri prelasku na novu verziju; ranije upisano po čeku: 150,00"},
        {1234.5, 5,
         "Troškovi 1.234,50 podeljeni na 5 čekova pri prelasku na novu verziju; ranije upisano po čeku: "
         "1.234,50"},
        {0.01, 21,
         "Troškovi 0,01 podeljeni na 21 ček pri prelasku na novu verziju; ranije upisano po čeku: 0,01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store::splitChargesNote(c.charges, c.cheques), QString::fromUtf8(c.note)) << c.note;
}

TEST(Migrations, TheMessageNamesEachChangedReturnAndTheWayBack) {
    const QLocale sr(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia);
    const store::DateTime d = store::fromQDate(QDate(2024, 4, 10));
    // Fields in order: specification number, date, serials, charges written per cheque, and the
    // shares now.
    const store::ChangedCharges two{12, d, {"1001", "1002"}, 150, {75, 75}};
    // An empty serial is left out of the list, and 8%1 must come through as written, not as an
    // argument placeholder.
    const store::ChangedCharges odd{3, d, {"", "7", "8%1"}, 100, {33.34, 33.33, 33.33}};
    // Six serials: the list shows four and the count of the rest.
    const store::ChangedCharges many{
        5, d, {"a", "b", "c", "d", "e", "f"}, 0.06, {0.01, 0.01, 0.01, 0.01, 0.01, 0.01}};

    // At most ten groups are shown, with Serbian separators; lines are joined by CRLF.
    const QString text = store::changedChargesMessage({two, odd, many}, "baza-20240410-083000.db", 10, sr);
    const QStringList lines = text.split("\r\n");
    const QStringList listed = lines.filter(QRegularExpression("^• "));
    // Each bullet gives the before as count × per cheque = total (2 × 150,00 = 300,00) and the
    // after as equal shares grouped, 1 × 33,34 + 2 × 33,33 = 100,00.
    EXPECT_EQ(listed,
              QStringList({
                  "• 10.04.2024., specifikacija br. 12, 2 čeka (1001, 1002): bilo 2 × 150,00 = 300,00, "
                  "sada 2 × 75,00 = 150,00",
                  "• 10.04.2024., specifikacija br. 3, 3 čeka (7, 8%1): bilo 3 × 100,00 = 300,00, sada "
                  "1 × 33,34 + 2 × 33,33 = 100,00",
                  "• 10.04.2024., specifikacija br. 5, 6 čekova (a, b, c, d i još 2): bilo 6 × 0,06 = 0,36, "
                  "sada 6 × 0,01 = 0,06",
              }));
    // The heading counts the changed returns, three here.
    EXPECT_TRUE(text.contains("Troškovi su promenjeni kod 3 povrata:"));
    // The last line points to the backup made at this start, by its file name.
    EXPECT_TRUE(lines.last().startsWith("Put nazad: rezervna kopija baze napravljena pri ovom pokretanju"));
    EXPECT_TRUE(lines.last().contains("baza-20240410-083000.db")) << lines.last().toStdString();

    // Many returns: the first `shown`, then how many more, in agreement with the count.
    for (const auto& [count, more] : std::vector<std::pair<int, QString>>{
             {10, ""}, {11, "… i još 1 povrat"}, {12, "… i još 2 povrata"}, {15, "… i još 5 povrata"}}) {
        // With count copies of one group, only the first ten are listed; any more are told in one
        // line whose noun agrees with the number: 1 povrat, 2 or 5 povrata.
        const QStringList all =
            store::changedChargesMessage(std::vector<store::ChangedCharges>(count, two), "b.db", 10, sr)
                .split("\r\n");
        EXPECT_EQ(all.filter(QRegularExpression("^• ")).size(), 10) << count;
        EXPECT_EQ(all.filter(QRegularExpression("^… i još")),
                  more.isEmpty() ? QStringList() : QStringList{more})
            << count;
    }

    // No changed returns means no message at all.
    EXPECT_TRUE(store::changedChargesMessage({}, "baza.db", 10, sr).isEmpty());
}
