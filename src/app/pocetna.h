#pragma once
#include <QDate>
#include <QMainWindow>
#include <memory>
#include <vector>

#include "exchange/exports.h"
#include "platform/options.h"
#include "platform/registerlock.h"
#include "overview/startupcheck.h"
#include "specs/povrati.h"
#include "specs/speclist.h"
#include "store/appdir.h"
#include "store/database.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QToolButton;
class QAbstractItemView;
class QAction;
class QTableView;
class QTreeView;
class QTreeWidget;

namespace reports {
struct RenderedReport;
class RawPrinter;
class ReportPrinter;
struct OrderRow;
} // namespace reports

namespace app {

class DecimalEdit;
struct ExportKind;
class Printers;
class Tucitavanje;
class Ui;

// The main window: header, the seven pages, the status bar; owner of the database, the
// options (its controls) and the remembered selections. Its implementation is split per page.
class TPocetna : public QMainWindow {
    Q_OBJECT
public:
    // Runs the start-up steps that need no database (version data, controls, printers, options,
    // the start-up backup, the date filters).
    TPocetna(const store::AppDir& dir, Ui& ui, Printers& printers, QWidget* parent = nullptr);
    ~TPocetna() override;

    // The start-up steps from opening the database on. False when baza.db is missing, another
    // program has it open, it cannot be used, or its upgrade failed: the message has been shown
    // and the program must end without writing anything.
    bool startup();
    // The hold on the register this program has from startup() on (the benchmark lets it go
    // while it starts a second window on the same register).
    platform::RegisterLock& registerLock() { return lock_; }

    // Writes every option and remembered selection to Opcije.ini (shut-down).
    void Shutdown();

    // Waits until the automatic check that start-up left running in the background has ended
    // and its boxes have been shown (tests, the benchmark).
    void waitForStartupCheck();

    store::Database& db() { return db_; }
    const store::AppDir& appDir() const { return dir_; }
    Ui& ui() { return ui_; }
    Tucitavanje* waitWindow() const { return Tucitavanje_; }

    // ---- frame ----
    void LoadVersionInfo();
    void OnTabChanged();
    // The window is shown: OnTabChanged under the guard of a handler.
    void FormShow();
    void SpeedButton7Click(); // help
    void Label2Click();       // maker's web address

    // Options: the controls are the options while the program runs.
    platform::Options currentOptions() const;
    void applyOptions(const platform::Options& o);
    void StampacChange();
    void PapirChange();
    QString currentPrinter; // printer of specifications and lists ("" = system default)
    QString currentPaper;   // paper chosen for it

    // Backup, restore, integrity.
    void BackupNowClick();
    void RestoreBackupClick();
    void ProveriBazuClick();
    bool restoreEndsProgram = false; // set when a restore succeeded; main quits

    // Asks "Provera" before a deletion; on Yes makes the backup copy every deletion starts
    // with and returns true.
    bool confirmDeletion(const QString& question = QStringLiteral("Sigurno želite obrisati selektovanu stavku?"));

    // Remembered selections.
    int IdFirmeDef = -1;
    int IdJediniceDef = 1;
    int idBankaPMDef = 0;
    int DashboardFirmaId = -1;

    // Header.
    QFrame* Panel1 = nullptr;
    QFrame* Shape1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* JLabel1 = nullptr;
    QLabel* Label2 = nullptr;
    QToolButton* SpeedButton7 = nullptr;

    QTabWidget* Stranice = nullptr;
    QWidget* TabSheet1 = nullptr; // "Firme/poslovne jedinice"
    QWidget* TabSheet2 = nullptr; // "Banke"
    QWidget* TabSheet3 = nullptr; // "Čekovi građana"
    QWidget* TabSheet4 = nullptr; // "Specifikacije"
    QWidget* TabSheet5 = nullptr; // "Opcije"
    QWidget* TabSheet6 = nullptr; // "Info"
    QWidget* TabSheet7 = nullptr; // "Pregled"
    QStatusBar* StatusBar1 = nullptr;

    // ---- page "Pregled" (pocetna_pregled.cpp) ----
    QLabel* DashHeader = nullptr;     // "PREGLED STANJA"
    QGroupBox* GroupBox13 = nullptr;  // "Pregled podataka izabrane firme"
    QLabel* DashFirmaLabel = nullptr;
    QComboBox* DashFirma = nullptr;
    QLabel* DashPeriodLabel = nullptr;
    QDateEdit* DashPeriodFrom = nullptr;
    QDateEdit* DashPeriodTo = nullptr;
    QPushButton* DashApplyPeriod = nullptr;
    QTreeWidget* DashLista = nullptr;
    QGroupBox* GroupBox14 = nullptr; // "Status baze"
    QLabel* DashBaze = nullptr;
    QPushButton* KalendarDospeca = nullptr;
    QPushButton* Izvoz = nullptr;
    QMenu* IzvozMeni = nullptr;
    QPushButton* DashRefresh = nullptr;
    QPushButton* DashExportCSV = nullptr;
    QPushButton* DashExportPDF = nullptr;
    QPushButton* DashExportXLSX = nullptr;
    // Below the list: the unrealized amount overdue and per week for the next eight weeks.
    class DueChart* DashChart = nullptr;
    void buildPregledPage();
    void UcitajFirmePregleda();
    void OsveziPregled();
    void fitDashListHeight();
    void DashFirmaChange();
    void DashRefreshClick();
    void DashApplyPeriodClick();
    void IzvozClick();
    // The automatic check: the quick check at once (a damaged register is reported before the
    // window is shown), the full check and the orphan counts in the background; their boxes
    // come when it ends.
    void AutomatskaProveraBaze();
    void ShowStartupCheck(const overview::StartupCheckResult& r);
    void UpozorenjeODospecu();
    void KalendarDospecaClick();
    // The calendar, on a given day when one is given (a bar of the chart).
    void openCalendar(const QDate& day = QDate());
    void DashExportXLSXClick();
    void DashExportCSVClick();
    void DashExportPDFClick();
    // The steps the three exports share: the save dialog, the writer with its progress, the
    // message.
    void runExport(const ExportKind& kind,
                   const std::function<exchange::ExportResult(std::optional<int>, const QString&,
                                                               const exchange::Progress&)>& write);

    // ---- page "Opcije" (pocetna_opcije.cpp) ----
    QCheckBox* BrSpecUPozivu = nullptr;
    QCheckBox* OznakaUPozivu = nullptr;
    QCheckBox* KorekcijaDRealizacije = nullptr;
    QCheckBox* ProveraBanke = nullptr;
    QCheckBox* GrupisanjeSpec = nullptr;
    QCheckBox* AutoFil = nullptr;
    QSpinBox* DaniUpozorenja = nullptr;
    QLineEdit* SvrhaPl = nullptr;
    QDoubleSpinBox* LimitCekaMax = nullptr;
    QDoubleSpinBox* LimitCekaMin = nullptr;
    DecimalEdit* DesnaMarigina = nullptr; // shown "0", the stored decimals kept
    DecimalEdit* LevaMarigina = nullptr;
    QComboBox* Stampac = nullptr;
    QComboBox* Papir = nullptr;
    QComboBox* StampacVirTip = nullptr;
    QComboBox* StampacVir = nullptr;
    QSpinBox* BrKopijaVir = nullptr;
    QSpinBox* MaxBkpBaza = nullptr;
    QPushButton* BackupNow = nullptr;
    QPushButton* RestoreBackup = nullptr;
    QPushButton* ProveriBazu = nullptr;
    void buildOpcijePage();

    // ---- page "Info" ----
    QLabel* InfoCompany = nullptr;
    QLabel* InfoEmail = nullptr;
    QLabel* InfoPhone = nullptr;
    QLabel* InfoProductName = nullptr;
    QLabel* InfoProductVersion = nullptr;
    QLabel* InfoCopyright = nullptr;
    void buildInfoPage();

    // ---- pages "Firme/poslovne jedinice" and "Banke" (pocetna_firme.cpp) ----
    void buildFirmePage();
    void buildBankePage();
    void LoadFirmList();
    void LoadBankList();
    bool firmeEventFilter(QObject* watched, QEvent* event); // keys of the master lists
    QTreeWidget* ListaFirme = nullptr;
    QTreeWidget* ListaJedinice = nullptr;
    QTreeWidget* ListaBanke = nullptr;
    QPushButton* BitBtn1 = nullptr; // new firm
    QPushButton* BitBtn2 = nullptr; // delete firm
    QPushButton* BitBtn3 = nullptr; // correct firm
    QPushButton* BitBtn4 = nullptr; // new unit
    QPushButton* BitBtn5 = nullptr; // delete unit
    QPushButton* BitBtn6 = nullptr; // correct unit
    QPushButton* BitBtn7 = nullptr; // new bank
    QPushButton* BitBtn8 = nullptr; // delete bank
    QPushButton* BitBtn9 = nullptr; // correct bank
    void LoadUnitsOfFirm(int idFirme);
    void ListaFirmeSelectItem();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn7Click();
    void BitBtn8Click();
    void BitBtn9Click();
    // @@FIRME-MEMBERS@@ (members of these two pages go here)

    // ---- page "Čekovi građana" (pocetna_cekovi.cpp) ----
    void buildCekoviPage();
    void LoadChequeFilters();
    void RefreshChequeList();
    bool cekoviEventFilter(QObject* watched, QEvent* event); // keys of the cheque page
    QGroupBox* GroupBox5 = nullptr; // "Filer/pretraga: "
    QComboBox* cbFirma = nullptr;
    QComboBox* cbJedinica = nullptr;
    QComboBox* cbBanke = nullptr;
    QToolButton* SpeedButton2 = nullptr; // search firm
    QToolButton* SpeedButton3 = nullptr; // search unit
    QToolButton* SpeedButton4 = nullptr; // search bank
    QDateEdit* dpOD = nullptr;           // received from
    QDateEdit* dpDO = nullptr;           // received to
    QDateEdit* ddOD = nullptr;           // due from
    QDateEdit* ddDO = nullptr;           // due to
    QLineEdit* ser_br = nullptr;
    QCheckBox* Realizovani = nullptr; // "Prikaži samo nerealizovane"
    QCheckBox* SamoVraceni = nullptr; // "Samo vraćeni": cheques the bank returned
    QPushButton* SpeedButton1 = nullptr; // "Filter"
    QPushButton* UveziExcel = nullptr;   // "Uvoz Excel"
    // Cheques from the Excel template; then the filter lists and the overview reloaded.
    void UveziExcelClick();
    QTableView* ListaCekovi = nullptr;
    class ChequeListModel* ListaCekoviModel = nullptr;
    QPushButton* BitBtn10 = nullptr; // new
    QPushButton* BitBtn12 = nullptr; // correct
    QPushButton* BitBtn11 = nullptr; // delete
    QStatusBar* StatusCekovi = nullptr;
    QLabel* StatusCekoviPanel = nullptr; // its one panel
    bool pPonovoDef = false;             // "Pokreni ponovo" while the program runs
    void cbFirmaChange();
    void RealizovaniChange();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void ShowChequeSelectionSummary();
    // Deselects every row of list and releases its rows (the cheque list and the lists of the
    // specification page).
    void ClearListItems(QAbstractItemView* list);
    void ListaCekoviClick();
    // Decisions on returned cheques (pocetna_povrati.cpp), in ListaCekovi's menu, each with its
    // date and note: "Ponovo u naplatu" makes them due on the date of the new presentation so
    // that the run takes them, "Predaj na utuženje" hands them to collection, "Naplaćen
    // direktno" and "Otpisan" close the case.
    QAction* PonovoUNaplatu = nullptr;
    QAction* PredajNaUtuzenje = nullptr;
    QAction* NaplacenDirektno = nullptr;
    QAction* Otpisan = nullptr;
    QAction* PonovoOtvoren = nullptr; // reopens a case closed by "Naplaćen direktno" or "Otpisan"
    QAction* IstorijaPovrata = nullptr; // the selected cheque's returns and decisions
    QAction* ListaVracenih = nullptr;   // prints "Lista vraćenih čekova" of the selected cheques
    QAction* PovratiUPeriodu = nullptr; // "Povrati u periodu": printed or saved as CSV
    void PonovoUNaplatuClick();
    void PredajNaUtuzenjeClick();
    void DecideOnSelected(specs::Vracen state);
    void ShowChequeHistory();
    void PrintReturnedList();
    void ReturnsInPeriod();
    void ListaCekoviSelectionChange();
    void ListaCekoviSelectAll();
    void BitBtn10Click();
    void BitBtn12Click();
    void BitBtn11Click();
    // Selects the row of a cheque just entered and scrolls the list to it.
    void showNewCheque(int row);
    // Steps of the delete after the confirmation and the backup: refuse the realized rows,
    // delete the others with one statement, remove their rows.
    void DeleteSelectedCheques();
    // Rows selected in ListaCekovi, in list order.
    std::vector<int> selectedChequeRows() const;
    // The context menu of ListaCekovi: the cheque list and the recapitulation of received
    // cheques, each for the selection or the whole list (pocetna_print.cpp).
    QMenu* PopupMenu2 = nullptr;
    QAction* CekListaSelekt = nullptr;
    QAction* CekListaSve = nullptr;
    QAction* RekapCekSelekt = nullptr;
    QAction* RekapCekSve = nullptr;
    void buildChequeMenu();
    void PrintChequeList();
    void PrintReceivedRecapitulation();
    // Ids of the selected cheques, in list order.
    std::vector<int> selectedChequeIds() const;
    // @@CEKOVI-MEMBERS@@ (members of this page go here)

    // ---- page "Specifikacije" (pocetna_spec.cpp) ----
    void buildSpecPage();
    void LoadSpecFilters();
    void RefreshSpecList();
    bool specEventFilter(QObject* watched, QEvent* event); // keys of the specification page
    // Backspace in any of the six filter combos: "<sve>" without its change handling, then
    // RefreshSpecList.
    void cbJedinicaKeyDown(QComboBox* combo, int key);
    QComboBox* cbFirmaSpec = nullptr;
    QComboBox* cbBankeSpec = nullptr; // drawee bank ("Trasat:")
    QComboBox* cbBankePM = nullptr;   // collecting bank ("Prijemno mesto:")
    QDateEdit* dODSpec = nullptr;
    QDateEdit* dDOSpec = nullptr;
    QToolButton* SpeedButton5 = nullptr; // "Filter"
    QToolButton* SpeedButton6 = nullptr; // search cbFirmaSpec
    QToolButton* SpeedButton8 = nullptr; // search cbBankeSpec
    QToolButton* SpeedButton9 = nullptr; // search cbBankePM
    QWidget* SpecListArea = nullptr;     // below the filter group: the specification lists
    void cbBankeSpecChange();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton8Click();
    void SpeedButton9Click();
    // The two lists, their buttons and the status line.
    QTableView* ListaSpecifikacija = nullptr;
    class SpecListModel* ListaSpecifikacijaModel = nullptr;
    QTableView* ListaSpecifikacijaCekovi = nullptr;
    class ChequeListModel* ListaSpecifikacijaCekoviModel = nullptr;
    QPushButton* BitBtn13 = nullptr; // automatic creation
    QPushButton* BitBtn14 = nullptr; // delete specifications
    QPushButton* BitBtn18 = nullptr; // take the selected cheques off
    QStatusBar* StatusSpec = nullptr;
    QLabel* StatusSpecPanel = nullptr; // its one panel
    // The context menu of ListaSpecifikacija: print entries ("all" selects every row first)
    // and the Wings transfer.
    QMenu* PopupMenu1 = nullptr;
    QAction* SpecStampajSve = nullptr;     // Ctrl+S
    QAction* SpecStampajSelekt = nullptr;
    QAction* ZbirnaStampajSve = nullptr;   // Ctrl+Z
    QAction* ZbirnaStampajSelekt = nullptr;
    QAction* RekapStampajSve = nullptr;
    QAction* RekapStampajSelekt = nullptr;
    QAction* VirmaniStampajSve = nullptr;
    QAction* VirmaniStampajSelekt = nullptr;
    QAction* WingsTransfer = nullptr;
    void LoadSpecCheques(int idSpec);
    void ShowSpecSelectionSummary();
    void ListaSpecifikacijaSelectionChange();
    // Alt+A on either list: every row selected, behind the wait window.
    void SpecListSelectAll(QTableView* list);
    void BitBtn13Click(); // automatic creation
    void BitBtn14Click(); // delete the selected specifications
    void BitBtn18Click(); // take the selected cheques off their specification
    // The bank sent the selected cheques back (pocetna_povrati.cpp).
    QPushButton* VracenOdBanke = nullptr;
    QMenu* PopupMenu3 = nullptr; // of ListaSpecifikacijaCekovi
    QAction* VracenOdBankeAction = nullptr;
    void VracenOdBankeClick();
    void WingsTransferClick();
    // The print commands of the menu (pocetna_print.cpp).
    void PrintSpecifications();
    void PrintSummarySpecification();
    void PrintRecapitulation(); // realized cheques of the selected specifications by unit
    void PrintPaymentOrders();
    // The specification filter as its controls stand.
    specs::SpecFilter specFilter() const;
    // Rows selected in a list, in list order.
    static std::vector<int> selectedRows(const QTableView* list);
    // Ids of the selected specifications, in list order.
    std::vector<int> selectedSpecIds() const;

    // Where printed documents and raw payment orders go; the system's printers unless a test
    // hands in its own.
    void setReportPrinter(reports::ReportPrinter* p) { reportPrinter_ = p; }
    void setRawPrinter(reports::RawPrinter* p) { rawPrinter_ = p; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // Hands key events of the pages' controls (installed with installEventFilter(this)) to
    // the page's own filter.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void setDateFilters(const QDate& today);

    // The print sequence from the rendered template on: the pages laid out on the paper,
    // the preview, and the chosen pages and copies printed. False when nothing was printed.
    bool showReport(const reports::RenderedReport& rendered, const QString& title, const QString& printer, bool usePaper,
                    int copies);
    void printOrdersRaw(const std::vector<reports::OrderRow>& rows, const QString& printer, int copies);

    store::AppDir dir_;
    Ui& ui_;
    Printers& printers_;
    // Held for the whole run: one register, one program.
    platform::RegisterLock lock_;
    store::Database db_;
    Tucitavanje* Tucitavanje_ = nullptr;
    std::unique_ptr<reports::ReportPrinter> ownReportPrinter_;
    std::unique_ptr<reports::RawPrinter> ownRawPrinter_;
    reports::ReportPrinter* reportPrinter_ = nullptr;
    reports::RawPrinter* rawPrinter_ = nullptr;
    bool startedUp_ = false;
    bool shutDown_ = false;
    bool quickCheckFailed_ = false;
    QString quickCheckSummary_; // what the quick check of start-up found
    bool overviewFresh_ = false; // loaded by start-up: the first FormShow need not load it again
    std::unique_ptr<overview::StartupCheck> check_;
};

} // namespace app
