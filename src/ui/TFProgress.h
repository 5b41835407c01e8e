#pragma once

#include "link/LinkInterfaces.h"
#include "model/ProgressState.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace elvor {

// The progress window that long device transfers show between blocks: a bar from 0 to 100 and
// its percentage. It stays on top while a transfer runs and hides at the end of every transfer.
// Callers may set another caption before a transfer (the firmware upload names its file). Its
// Cancel button ends the transfer between two requests; while it is shown the other windows take
// no input, so handling the click cannot start another transaction.
class TFProgress final : public QDialog, public ProgressSink {
    Q_OBJECT

public:
    explicit TFProgress(QWidget *parent = nullptr);

    void progressStart(qint32 start, qint32 length) override;
    void progressUpdate(qint32 value) override;
    void progressFinish() override;
    bool cancelRequested() override;

    int percent() const { return state_.percent(); }

private:
    void showPercent();

    ProgressState state_;
    QProgressBar *ProgressBar = nullptr;
    QLabel *LProgress = nullptr;
    QPushButton *BZrusit = nullptr;
    bool cancelled_ = false;
};

} // namespace elvor
