#include "link/ui/TTestDiag.h"

#include "base/Errors.h"
#include "base/TextRegistry.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"TestDiag", "Caption", "Diagnostika"},
    {"TestDiag", "BPrecist", "&Přečíst"},
    {"TestDiag", "HBPrecist", "Přečtení hodnot"},
    {"TestDiag", "BVynulovat", "N&ulovat"},
    {"TestDiag", "HBVynulovat", "Nulovat diagnostiku (pouze s propojkou)"},
    {"TestDiag", "HLDatCas", "čas a datum čtení (čas ELVORu)"},
    {"TestDiag", "StrStop", "STOP"},
};

const WindowBuilder kUi(QStringLiteral("TestDiag"));

QTableWidget *grid(const char *name, int columns, QWidget *parent)
{
    auto *g = kUi.named<QTableWidget>(name, parent);
    g->setColumnCount(columns);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setVisible(false);
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->setVisible(false);
    return g;
}

void setCell(QTableWidget *g, int row, int column, const QString &text)
{
    g->setItem(row, column, new QTableWidgetItem(text));
}

} // namespace

TTestDiag::TTestDiag(Settings &, DeviceCommands &commands, QWidget *parent) : QDialog(parent), diag_(commands)
{
    kUi.nameWindow(this, "TTestDiag");
    diagn_ = grid("Diagn", 3, this);
    stop_ = grid("Stop", 2, this);
    datCas_ = kUi.label("LDatCas", this);
    auto *precist = kUi.named<QPushButton>("BPrecist", this);
    auto *vynulovat = kUi.named<QPushButton>("BVynulovat", this);
    auto *close = kUi.closeButton("BClose", this);
    auto *grids = new QHBoxLayout;
    grids->addWidget(diagn_, 3);
    grids->addWidget(stop_, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(datCas_);
    buttons->addStretch();
    buttons->addWidget(precist);
    buttons->addWidget(vynulovat);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grids, 1);
    layout->addLayout(buttons);
    kUi.applyTexts(this);
    resize(700, 520);
    connect(precist, &QPushButton::clicked, this, &TTestDiag::refresh);
    connect(vynulovat, &QPushButton::clicked, this, &TTestDiag::reset);
    connect(diagn_, &QTableWidget::cellClicked, this, &TTestDiag::refresh);
    connect(stop_, &QTableWidget::cellClicked, this, &TTestDiag::refresh);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TTestDiag::load()
{
    names_ = diag_.readNames();
    diagn_->setRowCount(int(names_.counters.size() + names_.status.size() + names_.errors.size()));
    stop_->setRowCount(int(names_.stopCauses.size()));
    int row = 0;
    for (const QStringList *list : {&names_.counters, &names_.status, &names_.errors})
        for (const QString &name : *list)
            setCell(diagn_, row++, 0, name);
    for (int i = 0; i < names_.stopCauses.size(); ++i)
        setCell(stop_, i, 0, names_.stopCauses.at(i));
    refreshOrThrow();
}

void TTestDiag::refreshOrThrow()
{
    const Diagnostics::Snapshot s = diag_.refresh(names_);
    for (int i = 0; i < s.rows.size(); ++i) {
        setCell(diagn_, i, 1, s.rows.at(i).value);
        setCell(diagn_, i, 2, s.rows.at(i).count);
    }
    datCas_->setText(PkTimeToText(s.clock));
    for (int b = 0; b < s.stopped.size(); ++b)
        setCell(stop_, b, 1, s.stopped.at(b) ? kUi.text("StrStop") : QString());
}

void TTestDiag::refresh()
{
    try {
        refreshOrThrow();
    } catch (const ElvorError &e) {
        showError(e);
    }
}

void TTestDiag::reset()
{
    try {
        diag_.reset();
        refreshOrThrow();
    } catch (const ElvorError &e) {
        showError(e);
    }
}

} // namespace elvor
