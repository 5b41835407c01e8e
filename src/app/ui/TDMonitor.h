#pragma once

#include "link/LinkInterfaces.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace elvor {

// The communication monitor: while it is visible, every request and answer of the link is
// appended to its text area (hex and text). It lives as long as the program; closing hides it.
class TDMonitor final : public QDialog, public TrafficObserver {
    Q_OBJECT

public:
    explicit TDMonitor(QWidget *parent = nullptr);

    bool monitorVisible() const override { return isVisible(); }
    void appendLines(const QStringList &lines) override;

    QString logText() const;

private:
    QPlainTextEdit *Memo1 = nullptr;
    QPushButton *BSmazat = nullptr;
    QPushButton *BClose = nullptr;
};

} // namespace elvor
