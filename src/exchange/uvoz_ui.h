#pragma once
#include <QDialog>

#include "exchange/uvoz.h"

class QLabel;
class QPushButton;
class QTableView;
class QWidget;

namespace app {
class Ui;
}

namespace store {
class Database;
}

namespace exchange {

class UvozModel;

// The preview of an import: every row of the workbook with its problem, the summary over them,
// the template button, and "Uvezi", which writes the rows and is enabled only when none has a
// problem. Closing by "Otkaži", Esc or the close box writes nothing.
class TUvozForm : public QDialog {
    Q_OBJECT
public:
    TUvozForm(store::Database& db, app::Ui& ui, QWidget* owner = nullptr);

    QLabel* Sazetak = nullptr;
    QTableView* Pregled = nullptr;
    QPushButton* SacuvajSablonBtn = nullptr;
    QPushButton* Uvezi = nullptr;
    QPushButton* Otkazi = nullptr;

    // The rows to show and import.
    void setRedovi(TUvozRedovi redovi);
    const TUvozRedovi& Redovi() const;

    // Fills the grid and the summary line and enables "Uvezi" when no row has a problem.
    void PrikaziRedove();

    // Handlers.
    void SacuvajSablonClick();
    void UveziClick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    store::Database& db_;
    app::Ui& ui_;
    UvozModel* model_ = nullptr;
};

// Background of a row with a problem in the preview.
inline constexpr unsigned kUvozGreskaPozadina = 0xFFDADA;

// The whole import: the open dialog, reading and checking the workbook (with a progress window),
// the preview, and the insert when the person confirms it. True when cheques were inserted.
bool UvozCekova(QWidget* owner, store::Database& db, app::Ui& ui);

} // namespace exchange
