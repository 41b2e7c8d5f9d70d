// The rules of the Ui service itself: the wait window steps aside for anything modal, and the
// save dialog refuses a folder that does not exist.
#include "app/application.h"
#include "app/savefiledialog.h"
#include "app/ucitavanje.h"
#include "dialogs/amountedit.h"
#include "dialogs/dateedit.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "store/dates.h"
#include "support/scriptedui.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <QTranslator>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

TEST(WaitWindow, StepsAsideForEveryQuestionAndComesBack) {
    QWidget main;
    main.show();
    app::Tucitavanje wait(&main);
    testing_support::ScriptedUi ui;
    {
        app::WaitGuard guard(&wait);
        ASSERT_TRUE(app::WaitWindowVisible());
        ui.message("poruka");
        ui.warning(QString(), "upozorenje");
        ui.ask(QString(), "pitanje", QMessageBox::Yes | QMessageBox::No);
        ui.input("Broj kopija", "Unesite broj kopija virmana:", "1");
        ui.saveFile("Sačuvaj", "a.csv", "CSV (*.csv)", "csv");
        QDialog d;
        ui.exec(d);
        for (const auto& s : ui.shown) {
            EXPECT_FALSE(s.waitWindow) << s.kind.toStdString();
            EXPECT_FALSE(s.hourglass) << s.kind.toStdString();
        }
        // Back, with the hourglass, once the question is answered.
        EXPECT_TRUE(app::WaitWindowVisible());
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            // Nested pauses: the outer one brings the window back.
            app::WaitPause outer;
            {
                app::WaitPause inner;
                EXPECT_FALSE(app::WaitWindowVisible());
            }
            EXPECT_FALSE(app::WaitWindowVisible());
        }
        EXPECT_TRUE(app::WaitWindowVisible());
    }
    EXPECT_FALSE(app::WaitWindowVisible());
    EXPECT_FALSE(wait.isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Without a wait window nothing is hidden and nothing shown afterwards.
    ui.clear();
    ui.info(QString(), "gotovo");
    EXPECT_FALSE(wait.isVisible());
}

TEST(WaitWindow, IsPaintedBeforeTheWorkBegins) {
    // The work that follows the wait window blocks the thread: the window must be on the screen,
    // painted, when ShowWaitWindow returns, with no event taken afterwards. On X11 (the test also
    // runs under Xvfb) the screen itself is read back: white with the red words, not black.
    QWidget main;
    main.resize(840, 600);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    app::Tucitavanje wait(&main);
    app::WaitGuard guard(&wait);
    ASSERT_NE(wait.windowHandle(), nullptr);
    EXPECT_TRUE(wait.windowHandle()->isExposed());
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    const QRect r = wait.geometry();
    const QImage shot = wait.screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
    ASSERT_FALSE(shot.isNull());
    if (const QByteArray folder = qgetenv("KVARTON_SCREENSHOTS"); !folder.isEmpty())
        shot.save(QString::fromLocal8Bit(folder) + QStringLiteral("/cekanje.png"));
    int white = 0, red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            white += c.lightness() > 230;
            red += c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    EXPECT_GT(white, shot.width() * shot.height() / 3);
    EXPECT_GT(red, 100);
}

TEST(Shell, AFileNoProgramOpensIsSaidSo) {
    // On Linux xdg-open is started and left to run, so a PDF file that no program opens looked
    // opened. The desktop's association is asked for first. Runs on an X server (the offscreen
    // platform opens nothing), with xdg-mime and xdg-open of the test's own.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !QDir("/usr/bin").exists("sh"))
        GTEST_SKIP() << "needs an X server";
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath("uputstvo.pdf"), opened = tmp.filePath("otvoreno");
    QFile(pdf).open(QIODevice::WriteOnly);
    const auto script = [&](const QString& name, const QByteArray& body) {
        QFile f(tmp.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + body);
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    };
    script("xdg-open", "echo \"$1\" > '" + opened.toUtf8() + "'\nexit 3\n");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", tmp.path().toUtf8() + ":" + path);

    script("xdg-mime", "exit 0\n"); // no program for PDF files
    EXPECT_FALSE(platform::openWithAssociatedProgram(pdf));
    EXPECT_FALSE(platform::openWithAssociatedProgram(tmp.filePath("nema.pdf")));
    script("xdg-mime", "echo citac.desktop\n");
    EXPECT_TRUE(platform::openWithAssociatedProgram(pdf));
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(opened) && t.elapsed() < 5000)
        QTest::qWait(20);
    EXPECT_TRUE(QFile::exists(opened));
    qputenv("PATH", path);
}

TEST(SaveDialog, AFolderThatDoesNotExistIsRefusedAndTheDialogStaysOpen) {
    QTemporaryDir tmp;
    const QString missing = tmp.filePath("nema/izvoz.csv");
    const QString good = tmp.filePath("izvoz.csv");
    EXPECT_EQ(app::missingFolderText(good), QString());
    EXPECT_EQ(app::missingFolderText(missing),
              QStringLiteral("Folder „%1“ ne postoji.\r\nIzaberite postojeći folder.")
                  .arg(QDir::toNativeSeparators(tmp.filePath("nema"))));

    app::SaveFileDialog dlg(nullptr, "Sačuvaj izvoz", good, "CSV za Excel (*.csv)", "csv");
    QStringList refused;
    dlg.refuse = [&](const QString& text) { refused << text; };
    dlg.show();
    auto* name = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);

    name->setText(missing);
    dlg.accept();
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].startsWith("Folder „")) << refused[0].toStdString();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_NE(dlg.result(), QDialog::Accepted);

    name->setText(good);
    dlg.accept();
    EXPECT_EQ(refused.size(), 1);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.selectedFiles(), QStringList{good});
}

TEST(ProgramLocale, SerbianInLatinScriptWhateverTheSystemSays) {
    // What Qt makes of a system locale "sr_RS" or "sr_RS@latin": Cyrillic.
    ASSERT_EQ(QLocale(QStringLiteral("sr_RS")).script(), QLocale::CyrillicScript);
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("sr_RS")));
    QLocale::setDefault(platform::programLocale());
    QCalendarWidget calendar; // as the calendar window makes it
    const QLocale l = calendar.locale();
    EXPECT_EQ(l.standaloneMonthName(12), "decembar");
    EXPECT_EQ(l.dayName(1, QLocale::ShortFormat), "pon");
    EXPECT_EQ(l.dayName(3, QLocale::ShortFormat), "sre");
    EXPECT_EQ(l.toString(1234567.5, 'f', 2), "1.234.567,50");
    QLocale::setDefault(before);
}

TEST(QtTexts, StandardButtonsDialogsAndMenusReadInSerbian) {
    std::unique_ptr<QTranslator> translator(app::installQtTranslation(QStringLiteral(KVARTON_TRANSLATION)));
    ASSERT_NE(translator, nullptr);

    QMessageBox box(QMessageBox::Warning, "Provera", "Obrisati?", QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), "&Da");
    EXPECT_EQ(box.button(QMessageBox::No)->text(), "&Ne");
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), "U redu");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "Otkaži");

    QTemporaryDir tmp;
    app::SaveFileDialog dlg(nullptr, "Sačuvaj izvoz", tmp.filePath("a.csv"), "CSV za Excel (*.csv)", "csv");
    const std::pair<const char*, const char*> labels[] = {
        {"lookInLabel", "Traži u:"}, {"fileNameLabel", "&Naziv fajla:"}, {"fileTypeLabel", "Vrsta fajlova:"}};
    for (const auto& [name, text] : labels) {
        auto* label = dlg.findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_NE(label, nullptr) << name;
        EXPECT_EQ(label->text(), QString::fromUtf8(text));
    }
    auto* box2 = dlg.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(box2, nullptr);
    EXPECT_EQ(box2->button(QDialogButtonBox::Save)->text(), "&Sačuvaj");
    EXPECT_EQ(box2->button(QDialogButtonBox::Cancel)->text(), "Otkaži");
    // The question before a file is replaced.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?"),
              "%1 već postoji.\nDa li želite da ga zamenite?");

    QLineEdit edit("tekst");
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList items;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            items << a->text().section(QLatin1Char('\t'), 0, 0);
    EXPECT_EQ(items, (QStringList{"&Opozovi", "&Ponovi", "Ise&ci", "&Kopiraj", "&Nalepi", "Obriši", "Izaberi sve"}));
}

TEST(DateField, TypedFreelyAndNeverTurnedIntoAnotherDate) {
    QWidget window;
    auto* other = new QLineEdit(&window);
    auto* field = new dialogs::DateEdit(&window);
    field->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    QSignalSpy changed(field, &QDateEdit::dateChanged);

    struct Case {
        const char* typed;
        QDate expected; // what the field holds after Enter
        bool refused;
    };
    const QDate feb(2026, 2, 14);
    const Case cases[] = {
        {"30.01.2026.", {2026, 1, 30}, false}, {"30.01.2026", {2026, 1, 30}, false},
        {"30012026", {2026, 1, 30}, false},    {"30.1.26", {2026, 1, 30}, false},
        {"3.1.2026", {2026, 1, 3}, false},     {"31.02.2026", feb, true},
        {"3012026", feb, true},                {"30.01", feb, true},
        {"30.01.2026x", {2026, 1, 30}, false}, // the letter is refused as it is typed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        field->setDate(feb);
        other->setFocus();
        // Focus selects the whole text: typing replaces it.
        field->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(field->findChild<QLineEdit*>()->selectedText(), "14.02.2026.");
        changed.clear();
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        EXPECT_EQ(changed.count(), 0); // nothing is taken while the person types
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(field->date(), c.expected);
        EXPECT_EQ(field->text(), store::formatDate(c.expected));
        EXPECT_EQ(!field->refusal().isEmpty(), c.refused) << field->refusal().toStdString();
    }
    // Leaving the field with a text that is no date: refused, the date stays.
    field->setDate(feb);
    other->setFocus();
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(field, "29.02.2026");
    other->setFocus();
    EXPECT_EQ(field->date(), feb);
    EXPECT_EQ(field->refusal(), "„29.02.2026“ nije ispravan datum; ostaje 14.02.2026.");
    // Ctrl+A and a whole date typed over it.
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, "05.03.2026.");
    QTest::keyClick(field, Qt::Key_Enter);
    EXPECT_EQ(field->date(), QDate(2026, 3, 5));
    // A click into the field selects the whole text too: "05" typed at once replaces it.
    other->setFocus();
    auto* text = field->findChild<QLineEdit*>();
    QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(10, text->height() / 2));
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(text->selectedText(), "05.03.2026.");
    QTest::keyClicks(field, "06");
    EXPECT_EQ(text->text(), "06");
    EXPECT_TRUE(field->calendarPopup());
}

namespace {

// A form of three controls in tab order: a text field, the field under test, a text field.
struct Row {
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    QWidget* field;
    QLineEdit* after;
    explicit Row(QWidget* f) : field(f) {
        field->setParent(&window);
        field->move(0, 40);
        after = new QLineEdit(&window);
        after->move(0, 80);
        QWidget::setTabOrder(before, field);
        QWidget::setTabOrder(field, after);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    QLineEdit* text() const { return field->findChild<QLineEdit*>(); }
    void click(int x) { QTest::mouseClick(text(), Qt::LeftButton, {}, QPoint(x, text()->height() / 2)); }
};

} // namespace

TEST(DateField, TabAndShiftTabLeaveTheField) {
    // Not a step through day, month and year: the due date is never typed into the field before.
    for (const Qt::FocusReason arrivedBy :
         {Qt::TabFocusReason, Qt::BacktabFocusReason, Qt::MouseFocusReason}) {
        SCOPED_TRACE(arrivedBy);
        auto* date = new dialogs::DateEdit;
        Row row(date);
        date->setDate(QDate(2026, 2, 14));
        date->setFocus(arrivedBy);
        QTest::keyClick(date, Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), row.before);
        date->setFocus(arrivedBy);
        QTest::keyClick(date, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), row.before);
        date->setFocus(arrivedBy);
        QTest::keyClick(date, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), row.after);
        EXPECT_EQ(date->date(), QDate(2026, 2, 14));
    }
    // The arrow keys still work inside it: Up steps the day the field starts on.
    auto* date = new dialogs::DateEdit;
    Row row(date);
    date->setDate(QDate(2026, 2, 14));
    date->setFocus(Qt::TabFocusReason);
    QTest::keyClick(date, Qt::Key_Home);
    QTest::keyClick(date, Qt::Key_Up);
    EXPECT_EQ(date->date(), QDate(2026, 2, 15));
}

TEST(DateField, AClickedFieldTakesTheTypedDate) {
    // A click into the field, whether it has the focus or not, leaves the whole text selected:
    // the date typed next replaces it instead of being refused without a word.
    auto* date = new dialogs::DateEdit;
    Row row(date);
    date->setDate(QDate(2026, 2, 14));
    for (const int x : {5, 30, 60}) {
        SCOPED_TRACE(x);
        row.before->setFocus();
        row.click(x); // the click that gives the focus
        row.click(x); // and one into the field that has it
        EXPECT_TRUE(date->hasFocus());
        EXPECT_EQ(row.text()->selectedText(), row.text()->text());
        QTest::keyClicks(date, "15032027");
        QTest::keyClick(date, Qt::Key_Return);
        EXPECT_EQ(date->date(), QDate(2027, 3, 15));
        EXPECT_EQ(date->refusal(), "");
        date->setDate(QDate(2026, 2, 14));
    }
    // A drag keeps what it selected: two digits of the year retyped.
    row.click(5);
    const int y0 = row.text()->height() / 2;
    QTest::mousePress(row.text(), Qt::LeftButton, {}, QPoint(1, y0));
    row.text()->setSelection(8, 2); // what a drag over "26" selects
    QTest::mouseRelease(row.text(), Qt::LeftButton, {}, QPoint(40, y0));
    EXPECT_EQ(row.text()->selectedText(), "26");
}

TEST(DateField, AKeyThatMakesNoDateIsRefusedVisibly) {
    // What is typed is read as a date as it comes, or refused with the field's tooltip: never
    // dropped without a word.
    auto* date = new dialogs::DateEdit;
    Row row(date);
    date->setDate(QDate(2026, 2, 14));
    date->setFocus(Qt::TabFocusReason);
    QTest::keyClick(date, Qt::Key_End);
    QTest::keyClick(date, Qt::Key_5); // "14.02.2026.5"
    EXPECT_EQ(row.text()->text(), "14.02.2026.");
    EXPECT_EQ(date->refusal(),
              "„14.02.2026.5“ ne može biti datum; datum se kuca kao 30.01.2026. ili 30012026");
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), date->refusal());
    QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(date, "1.3.27");
    EXPECT_EQ(date->refusal(), "");
    QTest::keyClick(date, Qt::Key_Return);
    EXPECT_EQ(date->date(), QDate(2027, 3, 1));
    QToolTip::hideText();
}

TEST(AmountField, TheFocusSelectsTheAmountSoTypingReplacesIt) {
    // By Tab, by the program (a refused OK) and by a click; a second click places the cursor.
    struct Case {
        const char* how;
        std::function<void(Row&)> focus;
    };
    const Case cases[] = {
        {"Tab", [](Row& r) { r.field->setFocus(Qt::TabFocusReason); }},
        {"Shift+Tab", [](Row& r) { r.field->setFocus(Qt::BacktabFocusReason); }},
        {"program", [](Row& r) { r.field->setFocus(Qt::OtherFocusReason); }},
        {"click", [](Row& r) { r.click(5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto* amount = new dialogs::AmountEdit;
        amount->setRange(-1e9, 1e9);
        Row row(amount);
        amount->setValue(8505.85);
        c.focus(row);
        ASSERT_TRUE(amount->hasFocus());
        EXPECT_EQ(row.text()->selectedText(), row.text()->text());
        QTest::keyClicks(amount, "850");
        QTest::keyClick(amount, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(amount->value(), 850);
    }
    auto* amount = new dialogs::AmountEdit;
    amount->setRange(-1e9, 1e9);
    Row row(amount);
    amount->setValue(850);
    row.click(5);
    row.click(row.text()->width() - 3); // after the last digit
    EXPECT_EQ(row.text()->selectedText(), "");
    QTest::keyClick(amount, Qt::Key_Backspace);
    QTest::keyClick(amount, Qt::Key_Backspace);
    QTest::keyClicks(amount, "50");
    QTest::keyClick(amount, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(amount->value(), 850.50);
}

TEST(MessageBoxes, EnterPressesTheFocusedButton) {
    for (const QMessageBox::StandardButton focused : {QMessageBox::Yes, QMessageBox::No}) {
        SCOPED_TRACE(focused);
        auto box = app::makeMessageBox(QMessageBox::Warning, "Provera", "Obrisati?",
                                       QMessageBox::Yes | QMessageBox::No, nullptr);
        box->setDefaultButton(QMessageBox::No);
        box->show();
        QApplication::setActiveWindow(box.get());
        box->button(focused)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box->button(focused), Qt::Key_Return);
        EXPECT_EQ(box->clickedButton(), box->button(focused));
        EXPECT_FALSE(box->isVisible());
    }
}

TEST(MessageBoxes, WideEnoughForTheirCaption) {
    for (const char* caption : {"KVARTON", "Greška", "Provera baze", "Upozorenje o dospeću"}) {
        SCOPED_TRACE(caption);
        auto box = app::makeMessageBox(QMessageBox::Warning, QString::fromUtf8(caption), "Niste uneli naziv!",
                                       QMessageBox::Ok, nullptr);
        box->show();
        QApplication::processEvents();
        EXPECT_GE(box->width(), app::captionWidth(QString::fromUtf8(caption), box->font()));
        box->hide();
    }
}
