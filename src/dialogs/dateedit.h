#pragma once
#include <QDateEdit>

namespace dialogs {

// The date field of the whole program: "dd.mm.yyyy." with the drop-down calendar, and a date
// typed freely. Focus selects the whole text, and so does a click into it (one that drags
// selects what it drags), so typing replaces it; "30.01.2026.", "30.01.2026", "30012026",
// "30.1.26" and "3.1.2026" are taken (store::parseTypedDate). A typed character that cannot
// become part of such a date is refused as it is typed, visibly; a text that is no date when the
// field is left (or Enter is pressed) is refused visibly and the field keeps its date, never
// another one. The date is taken when the typing ends, not at every key. Tab and Shift+Tab
// leave the field; the arrow keys move within it.
class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    // Wide enough for "dd.mm.yyyy." beside the drop-down arrow.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

    // The text of the last refusal, for as long as the field shows it (empty otherwise).
    const QString& refusal() const { return refusal_; }

protected:
    QDateTime dateTimeFromText(const QString& text) const override;
    QString textFromDateTime(const QDateTime& dt) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void refuseIfNoDate();
    void refuse(const QString& text);

    QString refusal_;
};

} // namespace dialogs
