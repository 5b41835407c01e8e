#pragma once

#include "archive/PeriodSelection.h"

#include <QGroupBox>

#include <functional>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QSpinBox;
class QTimeEdit;
class QToolButton;

namespace elvor {

// The period group ("Období") of the period dialog and of the graph settings: the choices, the
// year, month, day and week, the start and end pickers, the span of "posledních" and the
// "today" button. Every change goes through PeriodSelection, which also decides what is shown.
class PeriodControls : public QGroupBox {
    Q_OBJECT
public:
    // withLastSpan: the graph settings' form, with "posledních" and seven choices.
    explicit PeriodControls(bool withLastSpan, QWidget *parent = nullptr);

    const PeriodSelection &period() const { return period_; }
    void setPeriod(const PeriodSelection &period);
    // Where "today" comes from (the clock by default).
    void setToday(std::function<QDate()> today) { today_ = std::move(today); }

    // The radio button of a choice (nullptr when this form has no such choice).
    QAbstractButton *choiceButton(PeriodSelection::Kind kind) const;

Q_SIGNALS:
    void changed();

private:
    void refresh();
    void change(const std::function<void()> &edit);

    PeriodSelection period_;
    bool graphForm_;
    std::function<QDate()> today_;
    bool refreshing_ = false;

    QButtonGroup *choices_ = nullptr;
    QSpinBox *year_ = nullptr;
    QComboBox *month_ = nullptr;
    QWidget *monthButtons_ = nullptr;
    QSpinBox *day_ = nullptr;
    QSpinBox *week_ = nullptr;
    QDateTimeEdit *start_ = nullptr;
    QDateTimeEdit *end_ = nullptr;
    QTimeEdit *span_ = nullptr;
    QToolButton *todayButton_ = nullptr;
    QLabel *yearLabel_ = nullptr;
    QLabel *monthLabel_ = nullptr;
    QLabel *dayLabel_ = nullptr;
    QLabel *weekLabel_ = nullptr;
    QLabel *startLabel_ = nullptr;
    QLabel *endLabel_ = nullptr;
    QLabel *spanLabel_ = nullptr;
};

} // namespace elvor
