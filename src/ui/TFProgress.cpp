#include "ui/TFProgress.h"

#include "base/TextRegistry.h"
#include "base/Texts.h"
#include "ui/WindowTexts.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace elvor {

namespace {
const TextRegistration texts{
    {"Progress", "Caption", "Příprava dat"},
    {"Progress", "BZrusit", "Zrušit"},
};
} // namespace

TFProgress::TFProgress(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FProgress"));
    setWindowTitle(QStringLiteral("Příprava dat"));
    auto *column = new QVBoxLayout(this);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
    ProgressBar->setValue(0);
    column->addWidget(ProgressBar);
    LProgress = new QLabel(QStringLiteral("0 %"), this);
    LProgress->setObjectName(QStringLiteral("LProgress"));
    LProgress->setAlignment(Qt::AlignCenter);
    column->addWidget(LProgress);
    BZrusit = new QPushButton(QStringLiteral("Zrušit"), this);
    BZrusit->setObjectName(QStringLiteral("BZrusit"));
    column->addWidget(BZrusit, 0, Qt::AlignCenter);
    connect(BZrusit, &QPushButton::clicked, this, [this] { cancelled_ = true; });
    setWindowModality(Qt::ApplicationModal);
    setMinimumWidth(320);
    applyWindowTexts(this, QStringLiteral("Progress"));
}

void TFProgress::progressStart(qint32 start, qint32 length)
{
    cancelled_ = false;
    if (!state_.start(start, length))
        return;
    showPercent();
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    repaint();
}

void TFProgress::progressUpdate(qint32 value)
{
    if (!state_.active())
        return;
    state_.update(value);
    showPercent();
}

void TFProgress::progressFinish()
{
    state_.finish();
    hide();
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
}

bool TFProgress::cancelRequested()
{
    if (!isVisible())
        return false;
    // The transfer holds the event loop; a press of Cancel is delivered here, between requests.
    QCoreApplication::processEvents();
    return cancelled_;
}

void TFProgress::showPercent()
{
    ProgressBar->setValue(state_.percent());
    LProgress->setText(state_.label());
    // The transfer keeps the event loop waiting, so the window is painted here and now.
    ProgressBar->repaint();
    LProgress->repaint();
}

} // namespace elvor
