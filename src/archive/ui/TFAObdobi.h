#pragma once

#include <QDateTime>
#include <QDialog>

class QPushButton;

namespace elvor {

struct Settings;
class PeriodControls;

// The period dialog: a day, week, month, year, two date-times or everything ("vše"). It starts
// from the settings of section ParDBFErase and writes its controls back to them when it closes.
// The caller gives it its caption and the text of its confirm button (the viewer's deletion,
// the balance's period).
class TFAObdobi : public QDialog {
    Q_OBJECT
public:
    explicit TFAObdobi(Settings &settings, QWidget *parent = nullptr);

    void setCaption(const QString &caption) { setWindowTitle(caption); }
    void setConfirmText(const QString &text);

    // After OK: start and end, or two invalid date-times for "vše".
    QDateTime resultStart() const;
    QDateTime resultEnd() const;
    bool wholeTable() const;

    PeriodControls *periodControls() const { return period_; }

    void done(int result) override;

private:
    Settings &settings_;
    PeriodControls *period_ = nullptr;
    QPushButton *confirm_ = nullptr;
};

} // namespace elvor
