// The cheque list's model on its own: what a row keeps, and removing rows.
#include "app/cekovimodel.h"
#include "store/dates.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using app::ChequeListModel;

constexpr int kSerBr = 1; // columns of the cheque page
constexpr int kBrRn = 2;

// Ten rows numbered 1–10; row n has the serial "S<n>", the account "R<n>", one of two firms.
std::vector<reg::TCekovi> tenRows() {
    std::vector<reg::TCekovi> rows;
    for (int n = 1; n <= 10; ++n) {
        reg::TCekovi c;
        c.id = 100 + n;
        c.ser_br = QStringLiteral("S%1").arg(n);
        c.br_rn = QStringLiteral("R%1").arg(n);
        c.firma = n % 2 ? QStringLiteral("Prva") : QStringLiteral("Druga");
        c.oznaka = QStringLiteral(" ");
        c.iznos = n;
        rows.push_back(c);
    }
    return rows;
}

std::vector<int> numbers(const ChequeListModel& m, const std::vector<int>& rows) {
    std::vector<int> out;
    for (int r : rows)
        out.push_back(m.number(r));
    return out;
}

} // namespace

TEST(ChequeListModel, RowsGiveBackEveryFieldAndShareRepeatedNames) {
    reg::TCekovi c;
    c.id = 7;
    c.d_realizacije = store::fromQDate(QDate(2024, 4, 1));
    c.d_prijema = store::fromQDate(QDate(2024, 3, 1));
    c.d_dospeca = store::fromQDate(QDate(2024, 3, 15));
    c.iznos = 1234.5;
    c.id_firme = 3;
    c.id_spec = 9;
    c.id_radnje = -1;
    c.id_banke = 4;
    c.ser_br = QStringLiteral("ŠĐ-12");
    c.firma = QStringLiteral("Firma Čačak");
    c.oznaka = QStringLiteral("R1");
    c.br_rn = QStringLiteral("160-0000000123456-54");
    c.realizovano = true;
    reg::TCekovi empty; // empty texts next to filled ones
    empty.id = 8;
    reg::TCekovi twin = c; // the same names in buffers of their own
    twin.id = 9;
    twin.firma = QString::fromUtf8("Firma Čačak");
    twin.oznaka = QString::fromUtf8("R1");

    ChequeListModel m;
    m.setRows({c, empty, twin});
    for (int row : {0, 2}) {
        const reg::TCekovi got = m.cheque(row);
        EXPECT_EQ(got.id, row ? 9 : 7);
        EXPECT_EQ(got.d_realizacije, c.d_realizacije);
        EXPECT_EQ(got.d_prijema, c.d_prijema);
        EXPECT_EQ(got.d_dospeca, c.d_dospeca);
        EXPECT_EQ(got.iznos, c.iznos);
        EXPECT_EQ(got.id_firme, c.id_firme);
        EXPECT_EQ(got.id_spec, c.id_spec);
        EXPECT_EQ(got.id_radnje, c.id_radnje);
        EXPECT_EQ(got.id_banke, c.id_banke);
        EXPECT_EQ(got.ser_br, c.ser_br);
        EXPECT_EQ(got.firma, c.firma);
        EXPECT_EQ(got.oznaka, c.oznaka);
        EXPECT_EQ(got.br_rn, c.br_rn);
        EXPECT_TRUE(got.realizovano);
    }
    EXPECT_EQ(m.cheque(1).ser_br, "");
    EXPECT_EQ(m.cheque(1).br_rn, "");
    EXPECT_EQ(m.cellText(0, kBrRn), "160-0000000123456-54");
    // One text per distinct name, whichever buffer each row brought.
    EXPECT_EQ(m.cheque(0).firma.constData(), m.cheque(2).firma.constData());
    EXPECT_EQ(m.cheque(0).oznaka.constData(), m.cheque(2).oznaka.constData());

    // A corrected row shows its new texts and keeps its number; an appended row is numbered on.
    reg::TCekovi fixed = m.cheque(1);
    fixed.ser_br = QStringLiteral("NOVI");
    fixed.firma = QStringLiteral("Druga");
    m.rewrite(1, fixed);
    EXPECT_EQ(m.cellText(1, kSerBr), "NOVI");
    EXPECT_EQ(m.cheque(1).firma, "Druga");
    EXPECT_EQ(m.cellText(1, 0), "2.");
    EXPECT_EQ(m.append(c), 3);
    EXPECT_EQ(m.cellText(3, 0), "4.");
    EXPECT_EQ(m.cellText(2, kSerBr), "ŠĐ-12");
}

TEST(ChequeListModel, FillStopsWhereItsSourceFails) {
    ChequeListModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    m.setRows(tenRows());
    const auto rows = tenRows();
    EXPECT_THROW(m.fill([&](const ChequeListModel::RowSink& add) {
        add(rows[0]);
        add(rows[1]);
        throw std::runtime_error("read error");
    }),
                 std::runtime_error);
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.cellText(1, kSerBr), "S2");
    EXPECT_EQ(m.cellText(1, 0), "2.");
}

// Removing rows: the rest keep their numbers and order, the selected rows that stay stay
// selected, the current row follows its row or, when that goes, moves as Qt moves it in a
// single removal. Whatever the rows, the view sees one change.
TEST(ChequeListModel, RemovingRowsKeepsNumbersSelectionAndCurrentRow) {
    struct Case {
        const char* name;
        std::vector<int> remove;
        std::vector<int> selected; // rows before
        int current;               // row before, -1 none
        std::vector<int> left;     // numbers after, in order
        std::vector<int> selectedLeft;
        int currentLeft; // number after, 0 none
    };
    const Case cases[] = {
        {"one run, the current row in it", {3, 4, 5}, {2, 5, 7}, 4, {1, 2, 3, 7, 8, 9, 10}, {3, 8}, 3},
        {"one run at the top", {0, 1}, {0, 4}, 0, {3, 4, 5, 6, 7, 8, 9, 10}, {5}, 3},
        {"scattered, the current row goes", {0, 2, 5, 9}, {0, 1, 2, 5, 6}, 5, {2, 4, 5, 7, 8, 9}, {2, 7}, 5},
        {"scattered, the current row at the top goes", {0, 1, 3}, {}, 0, {3, 5, 6, 7, 8, 9, 10}, {}, 3},
        {"scattered, the current row at the bottom goes", {1, 9}, {9}, 9, {1, 3, 4, 5, 6, 7, 8, 9}, {}, 9},
        {"scattered, the current row stays",
         {1, 8},
         {0, 4, 5, 6},
         6,
         {1, 3, 4, 5, 6, 7, 8, 10},
         {1, 5, 6, 7},
         7},
        {"scattered, nothing selected", {2, 7}, {}, -1, {1, 2, 4, 5, 6, 7, 9, 10}, {}, 0},
        {"every row, unsorted, twice, and rows that are not there",
         {9, 0, 2, 1, 3, 4, 5, 6, 7, 8, 2, 42, -1},
         {0, 5},
         3,
         {},
         {},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChequeListModel m;
        m.setRows(tenRows());
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QItemSelectionModel sm(&m);
        for (int r : c.selected)
            sm.select(m.index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (c.current >= 0)
            sm.setCurrentIndex(m.index(c.current, 0), QItemSelectionModel::NoUpdate);
        QSignalSpy removals(&m, &QAbstractItemModel::rowsAboutToBeRemoved);
        QSignalSpy resets(&m, &QAbstractItemModel::modelAboutToBeReset);

        m.removeRowsAt(c.remove, &sm);

        EXPECT_EQ(removals.count() + resets.count(), 1);
        std::vector<int> all;
        for (int r = 0; r < m.rowCount(); ++r)
            all.push_back(r);
        EXPECT_EQ(numbers(m, all), c.left);
        for (int r = 0; r < m.rowCount(); ++r) // the texts went with their rows
            EXPECT_EQ(m.cellText(r, kSerBr), QStringLiteral("S%1").arg(m.number(r)));
        std::vector<int> selected;
        for (const QModelIndex& i : sm.selectedRows())
            selected.push_back(i.row());
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(numbers(m, selected), c.selectedLeft);
        const QModelIndex cur = sm.currentIndex();
        EXPECT_EQ(cur.isValid() ? m.number(cur.row()) : 0, c.currentLeft);
    }
}

TEST(ChequeListModel, RemovingRowsThatAreNotThereChangesNothing) {
    ChequeListModel m;
    m.setRows(tenRows());
    QSignalSpy resets(&m, &QAbstractItemModel::modelAboutToBeReset);
    m.removeRowsAt({10, -1});
    m.removeRowsAt({});
    EXPECT_EQ(m.rowCount(), 10);
    EXPECT_EQ(resets.count(), 0);
}
