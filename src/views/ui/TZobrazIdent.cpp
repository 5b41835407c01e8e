#include "views/ui/TZobrazIdent.h"

#include "base/Help.h"
#include "base/Prompter.h"
#include "base/TextRegistry.h"
#include "base/Texts.h"
#include "ui/WindowTexts.h"
#include "base/Errors.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace elvor {

namespace {

const QString kSection = QStringLiteral("Identifikace");

const TextRegistration kTexts{
    {"Identifikace", "Caption", "Identifikace"},
    {"Identifikace", "BVerzeLib1", "Verze"},
    {"Identifikace", "BVerzeLib2", "Knihovny"},
    {"Identifikace", "KAplikaci", "K aplikaci"},
};

constexpr int kColumnWidth = 160;
constexpr int kRowHeight = 18;

} // namespace

TZobrazIdent::TZobrazIdent(DeviceCommands &commands, int codePage, QWidget *parent)
    : QWidget(parent, Qt::Window), logic_(commands, codePage)
{
    setObjectName(QStringLiteral("TZobrazIdent"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Identifikace"));

    elvorBox_ = new QGroupBox(QStringLiteral("Elvor"), this);
    elvorBox_->setObjectName(QStringLiteral("GBElvor"));
    elvorStrings_ = new QTableWidget(IdentificationViewLogic::GridRows, 2, elvorBox_);
    elvorStrings_->setObjectName(QStringLiteral("ElvorStrings"));
    elvorStrings_->horizontalHeader()->hide();
    elvorStrings_->verticalHeader()->hide();
    elvorStrings_->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    elvorStrings_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    elvorStrings_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    elvorStrings_->setMinimumSize(2 * kColumnWidth + 4, IdentificationViewLogic::GridRows * kRowHeight + 4);
    auto *boxLayout = new QVBoxLayout(elvorBox_);
    boxLayout->addWidget(elvorStrings_);

    bVerzeLib_ = new QPushButton(logic_.buttonCaption(), this);
    bVerzeLib_->setObjectName(QStringLiteral("BVerzeLib"));

    gpPoznamka_ = new QGroupBox(QStringLiteral("K aplikaci"), this);
    gpPoznamka_->setObjectName(QStringLiteral("GPPoznamka"));
    mPoznamka_ = new QPlainTextEdit(gpPoznamka_);
    mPoznamka_->setObjectName(QStringLiteral("MPoznamka"));
    mPoznamka_->setReadOnly(true);
    mPoznamka_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont fixed(QStringLiteral("Courier New"));
    fixed.setStyleHint(QFont::Monospace);
    fixed.setFixedPitch(true);
    mPoznamka_->setFont(fixed);
    auto *noteLayout = new QVBoxLayout(gpPoznamka_);
    noteLayout->addWidget(mPoznamka_);

    bHelp_ = new QPushButton(langText(QStringLiteral("Common"), QStringLiteral("Help"), QStringLiteral("&Help")), this);
    bHelp_->setObjectName(QStringLiteral("BHelp"));
    bClose_ = new QPushButton(langText(QStringLiteral("Common"), QStringLiteral("Close"), QStringLiteral("&Zavřít")), this);
    bClose_->setObjectName(QStringLiteral("BClose"));
    bClose_->setToolTip(langText(QStringLiteral("Common"), QStringLiteral("HClose"), QStringLiteral("Zavření okna")));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bVerzeLib_);
    buttons->addStretch();
    buttons->addWidget(bHelp_);
    buttons->addWidget(bClose_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(elvorBox_);
    layout->addWidget(gpPoznamka_, 1);
    layout->addLayout(buttons);

    applyWindowTexts(this, kSection, {{QStringLiteral("GPPoznamka"), QStringLiteral("KAplikaci")}});

    connect(bVerzeLib_, &QPushButton::clicked, this, &TZobrazIdent::BVerzeLibClick);
    connect(bHelp_, &QPushButton::clicked, this, [] { showHelp(QString::number(HelpTopic)); });
    connect(bClose_, &QPushButton::clicked, this, &QWidget::close);
}

TZobrazIdent *TZobrazIdent::open(DeviceCommands &commands, int codePage, QWidget *parent)
{
    auto *w = new TZobrazIdent(commands, codePage, parent);
    try {
        w->load();
    } catch (const ElvorError &e) {
        delete w;
        prompter().message(Prompter::Icon::Error, e.message());
        return nullptr;
    }
    w->show();
    return w;
}

void TZobrazIdent::load()
{
    logic_.showVersionTable();
    showColumns();
    mPoznamka_->setPlainText(logic_.readApplicationText());
}

void TZobrazIdent::BVerzeLibClick()
{
    try {
        logic_.toggle();
    } catch (const ElvorError &e) {
        // The grid keeps what it had.
        prompter().message(Prompter::Icon::Error, e.message());
        return;
    }
    showColumns();
}

void TZobrazIdent::showColumns()
{
    for (int c = 0; c < 2; ++c) {
        const QStringList &lines = logic_.column(c);
        for (int r = 0; r < IdentificationViewLogic::GridRows; ++r) {
            auto *item = new QTableWidgetItem(lines.value(r));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            elvorStrings_->setItem(r, c, item);
        }
    }
    bVerzeLib_->setText(logic_.buttonCaption());
}

} // namespace elvor
