#include "ui/TFProgress.h"

#include "base/TextRegistry.h"
#include "ui/WindowBuilder.h"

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
// The percentage is a value, not a text of the language file.
const WindowBuilder kUi(QStringLiteral("Progress"), {{QStringLiteral("LProgress"), QString()}});
} // namespace

TFProgress::TFProgress(QWidget *parent) : QDialog(parent)
{
    kUi.nameWindow(this, "FProgress");
    auto *column = new QVBoxLayout(this);
    ProgressBar = kUi.named<QProgressBar>("ProgressBar", this);
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
    ProgressBar->setValue(0);
    column->addWidget(ProgressBar);
    LProgress = kUi.named<QLabel>("LProgress", QStringLiteral("0 %"), this);
    LProgress->setAlignment(Qt::AlignCenter);
    column->addWidget(LProgress);
    BZrusit = kUi.named<QPushButton>("BZrusit", this);
    column->addWidget(BZrusit, 0, Qt::AlignCenter);
    connect(BZrusit, &QPushButton::clicked, this, [this] { cancelled_ = true; });
    setWindowModality(Qt::ApplicationModal);
    setMinimumWidth(320);
    kUi.applyTexts(this);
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
