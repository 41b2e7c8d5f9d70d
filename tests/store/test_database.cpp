/*
 * Exercises store::Database, the wrapper around the register's SQLite connection. TempApp()
 * supplies a directory whose register already has its tables, and TempApp(false) supplies one with
 * no register file. The tests show that the connection opens only when first used, so a broken or
 * missing file fails there and not in the constructor. They also show that change() runs its
 * callback as one transaction, rolled back on an exception and joined by nested calls, and that a
 * write kept waiting by another connection's lock calls the setOnBusy callback until the lock is
 * gone.
 */
#include "store/database.h"
#include "store/newdb.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using testing_support::TempApp;

namespace {
// Counts the program's own indexes, leaving out those on the two return tables; the underscore in
// LIKE matches any one character.
int indexCount(store::Database& db) {
    auto st = db.query("select count(*) as n from sqlite_master where type='index' and name like 'idx_%' "
                       "and tbl_name not in ('povrati','povrati_odluke')");
    st.executeStep();
    return st.getColumn("n").getInt();
}
} // namespace

TEST(Database, CreateIndexesTwiceMakesEightOnce) {
    TempApp app;
    store::Database db(app.dir().database());
    db.CreateIndexes();
    db.CreateIndexes();
    // The second call must add nothing and must leave no transaction open.
    EXPECT_EQ(indexCount(db), 8);
    EXPECT_FALSE(db.inTransaction());
}

TEST(Database, CreateIndexesOnAFileThatIsNoDatabaseIsSilent) {
    TempApp app(false);
    QFile f(app.dir().database());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a database, only some text that is long enough to look like a header......");
    f.close();
    store::Database db(app.dir().database());
    // The open error is not raised by index creation.
    EXPECT_NO_THROW(db.CreateIndexes());
    // The error shows when the register is first read.
    EXPECT_THROW(db.query("select * from firme").executeStep(), std::exception);
}

TEST(Database, AMissingFileIsAnErrorAndIsNotCreated) {
    TempApp app(false);
    store::Database db(app.dir().database());
    // The file is opened on demand and never created, so asking for the connection throws and no
    // empty file appears.
    EXPECT_THROW(db.conn(), std::exception);
    EXPECT_FALSE(QFileInfo::exists(app.dir().database()));
}

TEST(Database, AFailingChangeLeavesNothingWritten) {
    TempApp app;
    store::Database db(app.dir().database());
    EXPECT_THROW(db.change([](SQLite::Database& c) {
        c.exec("insert into firme (naziv) values ('Prva')");
        c.exec("insert into radnje (naziv, id_firme) values ('Radnja', 1)");
        // This statement fails on an unknown table, which undoes both inserts above it.
        c.exec("insert into nepostojeca_tabela values (1)");
    }),
                 std::exception);
    EXPECT_EQ(testing_support::count(db, "firme"), 0);
    EXPECT_EQ(testing_support::count(db, "radnje"), 0);
    EXPECT_FALSE(db.inTransaction());

    // The connection stays usable, and a nested change joins the outer one.
    db.change([&](SQLite::Database& c) {
        c.exec("insert into firme (naziv) values ('Prva')");
        // The inner change runs inside the outer transaction, so both rows commit together.
        db.change([](SQLite::Database& inner) { inner.exec("insert into firme (naziv) values ('Druga')"); });
    });
    EXPECT_EQ(testing_support::count(db, "firme"), 2);

    // Committed work is in the file for any other reader (backups copy the file).
    store::Database other(app.dir().database());
    EXPECT_EQ(testing_support::count(other, "firme"), 2);
}

TEST(Database, NewChequeIsUnrealizedByDefault) {
    TempApp app;
    store::Database db(app.dir().database());
    db.conn().exec("insert into cekovi (id_firme, iznos) values (1, 100)");
    auto st = db.query("select realizovano, id_spec from cekovi");
    ASSERT_TRUE(st.executeStep());
    EXPECT_EQ(st.getColumn("realizovano").getInt(), 0);
    EXPECT_EQ(st.getColumn("id_spec").getInt(), 0);
    // SQLite reads false as 0, so the default value matches this filter.
    auto unrealized = db.query("select count(*) as n from cekovi where realizovano=false");
    unrealized.executeStep();
    EXPECT_EQ(unrealized.getColumn("n").getInt(), 1);
}

TEST(Database, NewDatabaseRefusesAnExistingFile) {
    TempApp app;
    EXPECT_THROW(store::createDatabase(app.dir().database()), std::exception);
}

TEST(Database, AWriteBehindAReaderAsksTheReaderToStopAndThenGoesThrough) {
    TempApp app;
    store::Database db(app.dir().database());
    testing_support::seedFirm(db, "Prva");
    // Another connection in the middle of a read: its lock keeps the write from committing.
    SQLite::Database reader(app.dir().database().toStdString(), SQLite::OPEN_READONLY);
    // BEGIN and one stepped row keep a read transaction open on this connection.
    reader.exec("BEGIN");
    SQLite::Statement st(reader, "select count(*) from firme");
    st.executeStep();
    int asked = 0;
    // Called each time the write finds the file busy; on the third call the read is reset and
    // committed, which frees the lock.
    db.setOnBusy([&] {
        if (++asked == 3) { // the reader lets go after being asked a few times
            st.reset();
            reader.exec("COMMIT");
        }
    });
    db.change([](SQLite::Database& c) { c.exec("insert into firme (naziv) values ('Druga')"); });
    EXPECT_GE(asked, 3);
    EXPECT_EQ(testing_support::count(db, "firme"), 2);
}
