/*
 * Builds and runs the gas parameter dialog. The constructor lays out a header (method, record
 * count, last setting time) above a grid with one label and one edit per parameter. load() fills
 * them from GasComposition::read() and keeps that result in shown_. nastavitClick() turns the
 * edits back into values and hands them, with shown_, to GasComposition::write(). load() has to
 * run before the button is used, because the write compares each edit with shownTexts_ and takes
 * unchanged parameters from shown_.current.
 */
#include "config/ui/TPZemPlyn.h"

#include "base/Errors.h"
#include "base/Locale.h"
#include "base/Prompter.h"
#include "model/Catalogue.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace elvor {

namespace {

// Default texts of the ParamG section, keyed by the control names used in the constructor.
const TextRegistration kTexts{
    {"ParamG", "Caption", "Nastavení parametrů vlastností plynu"},
    {"ParamG", "LLKompresibilita", "Kompresibilita:"},
    {"ParamG", "LPocZaznam", "Počet záznamů:"},
    {"ParamG", "LCasDat", "Poslední nastavení:"},
    {"ParamG", "Ldv2", "[15°C, 101325 Pa]"},
    {"ParamG", "Ldv3", "[15°C, 101325 Pa]"},
    {"ParamG", "LHs3", "[15°C V(15°C, 101325 Pa)]"},
    {"ParamG", "BNastavit", "&Nastavit"},
};

const WindowBuilder kUi(QStringLiteral("ParamG"));

} // namespace

TPZemPlyn::TPZemPlyn(DeviceCommands &commands, QWidget *parent) : QDialog(parent), logic_(commands)
{
    kUi.nameWindow(this, "TPZemPlyn");
    method_ = kUi.label("LKompresibilita", this);
    count_ = kUi.label("PPocZaznam", this);
    time_ = kUi.label("PCasDat", this);
    density_ = kUi.label("LRoTnPn", this);
    viscosity_ = kUi.label("LMiTnPn", this);
    dv2_ = kUi.label("Ldv2", this);
    dv3_ = kUi.label("Ldv3", this);
    hs3_ = kUi.label("LHs3", this);

    auto *head = new QGridLayout;
    head->addWidget(kUi.label("LLKompresibilita", this), 0, 0);
    head->addWidget(method_, 0, 1);
    head->addWidget(kUi.label("LPocZaznam", this), 1, 0);
    head->addWidget(count_, 1, 1);
    head->addWidget(kUi.label("LCasDat", this), 2, 0);
    head->addWidget(time_, 2, 1);

    auto *grid = new QGridLayout;
    // Row i holds parameter i: its label goes in column 0 and its edit in column 1, named with
    // one-based numbers (L1 and CE1 for row 0).
    for (int i = 0; i < GasObjects::ParameterCount; ++i) {
        labels_[size_t(i)] = kUi.label(QStringLiteral("L%1").arg(i + 1), this);
        edits_[size_t(i)] = kUi.named<QLineEdit>(QStringLiteral("CE%1").arg(i + 1), this);
        grid->addWidget(labels_[size_t(i)], i, 0);
        grid->addWidget(edits_[size_t(i)], i, 1);
    }
    // The reference notes sit beside fixed rows: dv2 and dv3 on row 0, hs3 on row 2, and density
    // and viscosity on rows 4 and 5 spanning columns 2 and 3. load() decides which of them are
    // visible.
    grid->addWidget(dv2_, 0, 2);
    grid->addWidget(dv3_, 0, 3);
    grid->addWidget(hs3_, 2, 2);
    grid->addWidget(density_, 4, 2, 1, 2);
    grid->addWidget(viscosity_, 5, 2, 1, 2);

    auto *nastavit = kUi.named<QPushButton>("BNastavit", this);
    // Neither button is auto-default, so giving a button focus does not make it the one that Enter
    // presses.
    nastavit->setAutoDefault(false);
    auto *close = kUi.closeButton("Close_BB", this);
    close->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(nastavit);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    kUi.applyTexts(this);

    connect(nastavit, &QPushButton::clicked, this, &TPZemPlyn::nastavitClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TPZemPlyn::load()
{
    // shown_ keeps the whole read, so nastavitClick can send untouched parameters back unchanged
    // and pass the same record to write().
    shown_ = logic_.read();
    const GasRecord &r = shown_.current;
    method_->setText(shown_.methodName);
    count_->setText(QString::number(r.count));
    time_->setText(PkTimeToText(r.time));
    const auto rules = shown_.rules();
    // Labels, visibility and enabling all follow the rule of the same index. labels.value() gives
    // an empty text when fewer labels than rules were read.
    for (size_t i = 0; i < rules.size(); ++i) {
        labels_[i]->setText(shown_.labels.value(qsizetype(i)));
        labels_[i]->setVisible(rules[i].visible);
        edits_[i]->setVisible(rules[i].visible);
        edits_[i]->setEnabled(rules[i].enabled);
        // Shown exactly, so that a parameter left alone goes back as it came.
        shownTexts_[i] = Locale::current().formatSingle(r.params[i]);
        edits_[i]->setText(shownTexts_[i]);
        // The range tooltip is set only for a limited rule and cleared otherwise, so a range from
        // an earlier load does not stay on the edit.
        edits_[i]->setToolTip(rules[i].limited() ? QStringLiteral("%1 .. %2")
                                                       .arg(Locale::current().formatFloat(rules[i].min),
                                                            Locale::current().formatFloat(rules[i].max))
                                                 : QString());
    }
    // The reference notes depend on the method number: dv2 appears only for method 2, and dv3 and
    // hs3 only for method 3.
    dv2_->setVisible(r.method == 2);
    dv3_->setVisible(r.method == 3);
    hs3_->setVisible(r.method == 3);
    density_->setText(gasReferenceText(shown_.densityT, shown_.densityP));
    // The density note follows the visibility of the rule at index 4; the viscosity note is never
    // hidden here.
    density_->setVisible(rules[4].visible);
    viscosity_->setText(gasReferenceText(shown_.viscosityT, shown_.viscosityP));
}

void TPZemPlyn::nastavitClick()
{
    try {
        GasValues values;
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = edits_[i]->text() == shownTexts_[i] ? shown_.current.params[i]
                                                            : floatFromBits(parseVariableValue(edits_[i]->text()));
        logic_.write(shown_, values);
    } catch (const ElvorError &e) {
        showError(e);
        return;
    }
    // Reached only after write() has returned; the dialog then closes as accepted.
    prompter().message(Prompter::Icon::Information, GasComposition::writtenMessage());
    accept();
}

} // namespace elvor
