// The automatic check in the background: its result, and a check that writes interrupt and
// that starts again once the register is quiet.
#include "overview/startupcheck.h"
#include "support/fixture.h"
#include "support/seed.h"

#include <QFile>
#include <gtest/gtest.h>
#include <thread>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// Enough cheques that the integrity check takes more than a moment.
void fill(store::Database& db, int cheques) {
    const int firm = seedFirm(db, "Prva");
    const int bank = seedBank(db, "Banka");
    db.change([&](SQLite::Database& c) {
        c.exec("with recursive n(i) as (select 1 union all select i+1 from n where i<" + std::to_string(cheques) +
               ") insert into cekovi (id_firme,id_banke,iznos,d_prijema,d_dospeca,ser_br,br_rn) select " +
               std::to_string(firm) + "," + std::to_string(bank) +
               ",i,2460000.5+i%900,2460000.5+i%900,'S'||i,'160-0000000123456-54' from n");
    });
    seedCheque(db, {.idFirme = firm, .idBanke = 999}); // its bank is gone
}

} // namespace

TEST(StartupCheck, ReportsTheCheckAndTheOrphansOnItsOwnThread) {
    TempApp app;
    {
        store::Database db(app.dir().database());
        fill(db, 1000);
        db.conn().exec("insert into povrati (id_ceka,datum) values (999999,45400)");
    }
    overview::StartupCheckResult got;
    std::thread::id on;
    overview::StartupCheck check(app.dir().database(), [&](const overview::StartupCheckResult& r) {
        got = r;
        on = std::this_thread::get_id();
    });
    check.wait();
    EXPECT_TRUE(check.finished());
    EXPECT_NE(on, std::this_thread::get_id());
    EXPECT_EQ(got.integrity, "ok");
    EXPECT_EQ(got.orphans, 1);
    EXPECT_EQ(got.orphanReturns, 1);
    EXPECT_TRUE(got.failure.isEmpty());
}

TEST(StartupCheck, InterruptedByWritesItStartsAgainWhenQuiet) {
    TempApp app;
    {
        store::Database db(app.dir().database());
        fill(db, 30000);
    }
    bool done = false;
    overview::StartupCheckResult got;
    overview::StartupCheck check(
        app.dir().database(),
        [&](const overview::StartupCheckResult& r) {
            got = r;
            done = true;
        },
        100ms);
    // Writes keep coming for a while: every one stops the check.
    const auto until = std::chrono::steady_clock::now() + 300ms;
    while (std::chrono::steady_clock::now() < until) {
        check.interrupt();
        std::this_thread::sleep_for(1ms);
    }
    check.wait();
    EXPECT_TRUE(done);
    EXPECT_GE(check.restarts(), 1);
    EXPECT_EQ(got.integrity, "ok");
    EXPECT_EQ(got.orphans, 1);
}

TEST(StartupCheck, AFileThatIsNoRegisterIsAFailureNotACrash) {
    TempApp app(false);
    QFile f(app.dir().database());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("nije baza\n").repeated(500));
    f.close();
    overview::StartupCheckResult got;
    overview::StartupCheck check(app.dir().database(), [&](const overview::StartupCheckResult& r) { got = r; });
    check.wait();
    EXPECT_FALSE(got.failure.isEmpty());
}

TEST(StartupCheck, WaitingForAnotherProgramsLockItStopsAtOnce) {
    // Another program holds the register locked: the check waits for the lock, and closing the
    // window (the check's destructor) or a write of the program's own ends that wait at once.
    TempApp app;
    {
        store::Database db(app.dir().database());
        fill(db, 10);
    }
    SQLite::Database other(app.dir().database().toStdString(), SQLite::OPEN_READWRITE);
    other.exec("BEGIN EXCLUSIVE");
    for (const bool byInterrupt : {false, true}) {
        bool done = false;
        auto check = std::make_unique<overview::StartupCheck>(
            app.dir().database(), [&](const overview::StartupCheckResult&) { done = true; }, 10ms);
        std::this_thread::sleep_for(200ms); // well inside the wait for the lock
        const auto start = std::chrono::steady_clock::now();
        if (byInterrupt) {
            check->interrupt(); // gives way and tries again once quiet, still behind the lock
            std::this_thread::sleep_for(100ms);
            EXPECT_GE(check->restarts(), 1);
        }
        check.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << byInterrupt;
        EXPECT_FALSE(done);
    }
    other.exec("ROLLBACK");
}
