/*
 * Provides a dialog that assembles the protocol of a ProtocolDocument as text and saves it, or
 * exports a per-circuit XML report for the PDF entries. Every option change is written back at
 * once into the ProtCSV settings by store, and options() collects the current choices for the
 * assembling and export functions. Sestavit fills lines_ and shows it. Uložit writes lines_ for
 * the first three formats or runs the export for the others. The combined button calls assemble
 * and then save, in that order.
 */
#include "protocol/ui/TDProtTisk.h"

#include "base/Prompter.h"
#include "base/Settings.h"
#include "base/TextRegistry.h"
#include "protocol/ProtocolDocument.h"
#include "protocol/ProtocolReport.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"
#include "views/ui/ViewGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"TDProtTisk", "Caption", "Tisk protokolu"},
    {"TDProtTisk", "BSestUloz", "Sestavit\n&&\nUložit"},
    {"TDProtTisk", "BSestavit", "Sestavit"},
    {"TDProtTisk", "HBSestavit", "Sestavení protokolu"},
    {"TDProtTisk", "BUlozit", "Uložit"},
    {"TDProtTisk", "HBUlozit", "Uložení protokolu do souboru"},
    {"TDProtTisk", "BClose", "&Zavřít"},
    {"TDProtTisk", "HRGFormat", "Výstupní formát protokolu"},
    {"TDProtTisk", "HCBcsv", "Oddělovací znak pro CSV soubor"},
    {"TDProtTisk", "CBRamecek", "Rámečky"},
    {"TDProtTisk", "HFNSuma", "Cesta k souboru s výsledky měření sum a maxim  (typ--výrobní číslo.mit)"},
    {"TDProtTisk", "DialogUlozit", "Tisk protokolu do souboru"},
    {"TDProtTisk", "FiltrTxt", "Protokol    (*.txt)|*.txt"},
    {"TDProtTisk", "FiltrCsv", "Protokol    (*.CSV)|*.CSV"},
    {"TDProtTisk", "FiltrHtm", "Protokol    (*.HTM)|*.HTM"},
    {"TDProtTisk", "FiltrXml", "Protokol    (*.XML)|*.XML"},
    {"TDProtTisk", "Dokumenty", "Sestaveno: %1\n%2"},
};

const WindowBuilder kUi(QStringLiteral("TDProtTisk"));

QString text(const char *key)
{
    return kUi.text(QLatin1String(key));
}

} // namespace

// The document is held by reference and only read. The settings are written by store and save.
TDProtTisk::TDProtTisk(const ProtocolDocument &doc, Settings &settings, const QString &mitFile, QWidget *parent)
    : QDialog(parent),
      RGFormat(kUi.named<QComboBox>("RGFormat", this)),
      CBcsv(kUi.named<QComboBox>("CBcsv", this)),
      SETabulator(kUi.named<QSpinBox>("SETabulator", this)),
      SETabSumy(kUi.named<QSpinBox>("SETabSumy", this)),
      CBRamecek(kUi.named<QCheckBox>("CBRamecek", this)),
      RxP(kUi.named<QListWidget>("RxP", this)),
      FNSuma(kUi.named<QLineEdit>("FNSuma", this)),
      Memo1(kUi.named<QPlainTextEdit>("Memo1", this)),
      BSestavit(kUi.named<QPushButton>("BSestavit", this)),
      BUlozit(kUi.named<QPushButton>("BUlozit", this)),
      BSestUloz(kUi.named<QPushButton>("BSestUloz", this)),
      BClose(kUi.named<QPushButton>("BClose", this)),
      doc_(doc),
      settings_(settings)
{
    kUi.nameWindow(this, "TDProtTisk");
    // Indexes 0 to 2 are the text formats, Txt, Html and CSV, which map directly onto PrintFormat.
    // Indexes 3 to 6 are the PDF entries, one per circuit.
    RGFormat->addItems({QStringLiteral("Txt"), QStringLiteral("Html"), QStringLiteral("CSV"), QStringLiteral("PDF 1#"),
                        QStringLiteral("PDF 2#"), QStringLiteral("PDF 3#"), QStringLiteral("PDF 4#")});
    CBcsv->addItems({QStringLiteral(","), QStringLiteral(";"), QStringLiteral("Tab")});
    SETabulator->setRange(1, 99);
    SETabSumy->setRange(1, 99);
    RxP->setFlow(QListView::TopToBottom);
    for (const QString &t : printSwitchTexts()) {
        auto *item = new QListWidgetItem(t, RxP);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    }
    const auto &p = settings_.ProtCSV;
    // Stored indexes are clamped into the list's range, for example a stored 9 shows as 6.
    RGFormat->setCurrentIndex(qBound(0, p.Format, 6));
    CBcsv->setCurrentIndex(qBound(0, p.Separe, 2));
    SETabulator->setValue(p.Tab);
    SETabSumy->setValue(p.TabS);
    CBRamecek->setChecked(p.Frame);
    for (int k = 0; k < RxP->count(); ++k)
        RxP->item(k)->setCheckState(p.RxP[size_t(k)] ? Qt::Checked : Qt::Unchecked);
    FNSuma->setText(mitFile);
    CBcsv->setEnabled(RGFormat->currentIndex() == 2);
    Memo1->setReadOnly(true);

    auto *choices = new QGridLayout;
    choices->addWidget(RGFormat, 0, 0);
    choices->addWidget(CBcsv, 0, 1);
    choices->addWidget(SETabulator, 0, 2);
    choices->addWidget(SETabSumy, 0, 3);
    choices->addWidget(CBRamecek, 0, 4);
    choices->addWidget(FNSuma, 1, 0, 1, 5);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {BSestUloz, BSestavit, BUlozit})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(BClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(RxP, 1);
    layout->addWidget(Memo1, 2);
    layout->addLayout(buttons);
    resize(800, 600);

    // Connections are made after the widgets are loaded from the settings, so loading does not
    // call store.
    connect(RGFormat, &QComboBox::currentIndexChanged, this, [this](int i) {
        CBcsv->setEnabled(i == 2);
        store();
    });
    connect(CBcsv, &QComboBox::currentIndexChanged, this, [this] { store(); });
    connect(SETabulator, &QSpinBox::valueChanged, this, [this] { store(); });
    connect(SETabSumy, &QSpinBox::valueChanged, this, [this] { store(); });
    connect(CBRamecek, &QCheckBox::toggled, this, [this] { store(); });
    connect(RxP, &QListWidget::itemChanged, this, [this] { store(); });
    connect(BSestavit, &QPushButton::clicked, this, &TDProtTisk::assemble);
    connect(BUlozit, &QPushButton::clicked, this, &TDProtTisk::save);
    connect(BSestUloz, &QPushButton::clicked, this, [this] {
        assemble();
        save();
    });
    // Closing accepts the dialog. Every option was already stored as it changed.
    connect(BClose, &QPushButton::clicked, this, &QDialog::accept);
    kUi.applyTexts(this);
}

void TDProtTisk::store()
{
    auto &p = settings_.ProtCSV;
    p.Format = RGFormat->currentIndex();
    p.Separe = CBcsv->currentIndex();
    p.Tab = SETabulator->value();
    p.TabS = SETabSumy->value();
    p.Frame = CBRamecek->isChecked();
    // The loop is bounded by both the list and the settings array, so a length mismatch cannot
    // write past either.
    for (int k = 0; k < RxP->count() && k < int(p.RxP.size()); ++k)
        p.RxP[size_t(k)] = RxP->item(k)->checkState() == Qt::Checked;
}

PrintOptions TDProtTisk::options() const
{
    PrintOptions o;
    const int f = RGFormat->currentIndex();
    // PDF entries are assembled with Txt options. The circuit number comes from the index in save,
    // not from the format.
    o.format = f <= 2 ? PrintFormat(f) : PrintFormat::Txt;
    o.separator = CBcsv->currentIndex();
    o.tab = SETabulator->value();
    o.tabSums = SETabSumy->value();
    o.frame = CBRamecek->isChecked();
    for (int k = 0; k < RxP->count() && k < PrintSwitchCount; ++k)
        o.switches.setBit(k, RxP->item(k)->checkState() == Qt::Checked);
    o.mitFile = FNSuma->text();
    // The check mode follows the MinMaxDef setting rather than any control in this dialog.
    o.mode = settings_.MPol.MinMaxDef ? CheckMode::MinMax : CheckMode::Normal;
    o.plusDecimals = settings_.MPol.PlusDesetineMistaNaProtokol;
    return o;
}

void TDProtTisk::assemble()
{
    // PDF entries cannot be assembled here. They are produced only by save.
    if (RGFormat->currentIndex() > 2)
        return;
    // If assembleProtocol throws, the assignment is skipped and lines_ keeps its earlier content,
    // which the memo then shows again.
    runReported([this] { lines_ = assembleProtocol(doc_, options()); });
    Memo1->setPlainText(lines_.join(QLatin1Char('\n')));
}

void TDProtTisk::save()
{
    const int f = RGFormat->currentIndex();
    const QDate today = QDate::currentDate();
    if (f <= 2) {
        // The default name is built from the last saved name, the document's path, the format and
        // today's date.
        const QString name = defaultPrintName(settings_.ProtCSV.ProtName, doc_.patPath, PrintFormat(f), today);
        const QString filter = f == 0 ? text("FiltrTxt") : f == 1 ? text("FiltrHtm") : text("FiltrCsv");
        const QString path = prompter().saveFileName(text("DialogUlozit"), name, filter);
        if (path.isEmpty())
            return;
        // The file receives lines_ as it was last assembled. The settings remember the path only
        // when runReported returns true.
        if (runReported([&] { savePrintFile(path, lines_); }))
            settings_.ProtCSV.ProtName = path;
        return;
    }
    // PDF entries 3 to 6 become circuits 1 to 4. For example, "PDF 2#" at index 4 gives circuit 2.
    const int circuit = f - 2;
    QString name = defaultPrintName(settings_.ProtCSV.ProtName, doc_.patPath, PrintFormat::Txt, today);
    // The last four characters of the Txt default name are dropped, and "_2.XML" is appended for
    // circuit 2.
    name.chop(4);
    name += QStringLiteral("_%1.XML").arg(circuit);
    const QString path = prompter().saveFileName(text("DialogUlozit"), name, text("FiltrXml"));
    if (path.isEmpty())
        return;
    runReported([&] {
        const ReportTools tools = findReportTools(QCoreApplication::applicationDirPath());
        // Progress text from the export is appended to the memo as it arrives. The remembered path
        // is updated only after the export returns.
        const ProtocolReportResult r = exportProtocolReport(doc_, circuit, options(), path, tools, true,
                                                            [this](const QString &p) { Memo1->appendPlainText(p); });
        settings_.ProtCSV.ProtName = path;
        prompter().message(Prompter::Icon::Information, text("Dokumenty").arg(r.xml, r.documents.documents.join(QLatin1Char('\n'))));
    });
}

} // namespace elvor
