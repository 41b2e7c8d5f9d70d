#pragma once
#include <QDialog>
#include <vector>

#include "specs/povrati.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace dialogs {

// "Istorija povrata": a cheque's returns by the bank and the decisions on it, oldest first,
// read-only.
class TIstorija : public QDialog {
    Q_OBJECT
public:
    explicit TIstorija(QWidget* parent = nullptr);

    QLabel* Opis = nullptr;       // the cheque, its state and what is claimed
    QTreeWidget* Dogadjaji = nullptr;
    QPushButton* Zatvori = nullptr;

    void fill(const QString& opis, const std::vector<specs::HistoryEvent>& events);
};

} // namespace dialogs
