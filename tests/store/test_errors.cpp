/*
 * errorText turns an exception into the text shown to the person. A known SQLite message in
 * English becomes a Serbian sentence that says what to do next, and any other text passes
 * unchanged. The second test raises a real SQLite error rather than a built one.
 */
#include "store/database.h"
#include "store/errors.h"
#include "support/fixture.h"

#include <gtest/gtest.h>

TEST(ErrorText, SQLiteTextsBecomeSerbianWithTheNextStep) {
    struct Case {
        const char* english;
        const char* serbianStart;
    };
    for (const Case& c : {
             Case{"database or disk is full", "Disk je pun: oslobodite prostor i pokušajte ponovo"},
             Case{"attempt to write a readonly database", "Baza je samo za čitanje"},
             Case{"database disk image is malformed", "Baza je oštećena: vratite rezervnu kopiju (Opcije → Vrati"},
             Case{"file is not a database", "Fajl baze (baza.db) nije baza podataka"},
             Case{"unable to open database file", "Fajl baze (baza.db) nije moguće otvoriti"},
             Case{"database is locked", "Baza je zauzeta"},
             Case{"disk I/O error", "Greška pri čitanju ili upisu na disk"},
         }) {
        // Only the start is checked, so the advice may go on after it.
        const QString text = store::errorText(std::runtime_error(c.english));
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.serbianStart))) << c.english << " -> " << text.toStdString();
    }
    // The program's own texts pass as they are.
    EXPECT_EQ(store::errorText(std::runtime_error("Ček je već realizovan.")), QStringLiteral("Ček je već realizovan."));
}

TEST(ErrorText, ByTheCodeOfARealSQLiteError) {
    testing_support::TempApp app(false);
    {
        QFile f(app.dir().database());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 8192 bytes of x with no SQLite header; the block closes the file before the register
        // opens it.
        f.write(QByteArray(8192, 'x'));
    }
    store::Database db(app.dir().database());
    try {
        db.conn().exec("select count(*) from sqlite_master");
        FAIL() << "a file of x is not a database";
    } catch (const std::exception& e) {
        // A real error gives the longer text that names this program.
        EXPECT_TRUE(store::errorText(e).startsWith("Fajl baze (baza.db) nije baza podataka ovog programa"));
    }
}
