/*
 * Builds the period group box and keeps it in step with a PeriodSelection held by value. Each
 * widget signal runs change, which applies one edit to the selection. refresh then writes every
 * field back into the widgets, and the selection's controls() decides which of them are shown and
 * enabled. Finally changed() is emitted. refreshing_ makes change drop the signals that refresh
 * itself sets off, and setPeriod replaces the selection from outside without emitting changed.
 */
#include "archive/ui/PeriodControls.h"

#include "base/Locale.h"
#include "base/TextRegistry.h"
#include "base/Texts.h"
#include "ui/WindowBuilder.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace elvor {

namespace {

// Default texts of the NastGraf section, read through kUi.text by key; M1 to M12 fill the month
// box in order, so the box's index 0 is the first month.
const elvor::TextRegistration texts{
    {"NastGraf", "Obdobi", "Období"},
    {"NastGraf", "mden", "den"},
    {"NastGraf", "mtyden", "týden"},
    {"NastGraf", "mmesic", "měsíc"},
    {"NastGraf", "mrok", "rok"},
    {"NastGraf", "Volba", "volba"},
    {"NastGraf", "poslednich", "posledních"},
    {"NastGraf", "Vse", "vše"},
    {"NastGraf", "Den", "Den"},
    {"NastGraf", "Mesic", "Měsíc"},
    {"NastGraf", "Tyden", "Týden"},
    {"NastGraf", "Rok", "Rok"},
    {"NastGraf", "Start", "Start"},
    {"NastGraf", "Stop", "Stop"},
    {"NastGraf", "HPoslednich", "Zobrazit záznamy za posledních hod:min:sec"},
    {"NastGraf", "Str1", "   Dnes"},
    {"NastGraf", "Str2", "Tento týden"},
    {"NastGraf", "Str3", "Tento měsíc"},
    {"NastGraf", "Str4", "   Letos"},
    {"NastGraf", "M1", "Leden"},
    {"NastGraf", "M2", "Únor"},
    {"NastGraf", "M3", "Březen"},
    {"NastGraf", "M4", "Duben"},
    {"NastGraf", "M5", "Květen"},
    {"NastGraf", "M6", "Červen"},
    {"NastGraf", "M7", "Červenec"},
    {"NastGraf", "M8", "Srpen"},
    {"NastGraf", "M9", "Září"},
    {"NastGraf", "M10", "Říjen"},
    {"NastGraf", "M11", "Listopad"},
    {"NastGraf", "M12", "Prosinec"},
};

// The controls take their texts from keys of the graph settings' section, in whichever window
// they are; by name only that window's own section applies.
const WindowBuilder kUi(QStringLiteral("NastGraf"), {}, WindowBuilder::Lookup::NamesOnly);

QLabel *label(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

} // namespace

// withLastSpan picks the graph form, which adds the Last choice and the span editor. today_ reads
// the system date until setToday replaces it.
PeriodControls::PeriodControls(bool withLastSpan, QWidget *parent)
    : QGroupBox(kUi.text("Obdobi"), parent), graphForm_(withLastSpan), today_([] { return QDate::currentDate(); })
{
    setObjectName(QStringLiteral("Obdobi_GB"));
    auto *outer = new QHBoxLayout(this);

    auto *radioBox = kUi.named<QWidget>("Obdobi_RG", this);
    auto *radios = new QVBoxLayout(radioBox);
    radios->setContentsMargins(0, 0, 0, 0);
    choices_ = new QButtonGroup(this);
    struct Choice { PeriodSelection::Kind kind; const char *key; };
    QVector<Choice> list{{PeriodSelection::Day, "mden"}, {PeriodSelection::Week, "mtyden"},
                         {PeriodSelection::Month, "mmesic"}, {PeriodSelection::Year, "mrok"},
                         {PeriodSelection::Custom, "Volba"}};
    // Last is offered only in the graph form, just before All: the dialog's form has six choices,
    // the graph form seven.
    if (graphForm_)
        list.append({PeriodSelection::Last, "poslednich"});
    list.append({PeriodSelection::All, "Vse"});
    // Each button's id in the group is the int value of its Kind. This lets idClicked pass the
    // kind straight to setKind, and lets choiceButton and refresh find a button by kind.
    for (const Choice &c : list) {
        auto *b = kUi.named<QRadioButton>(QStringLiteral("Obdobi_RG%1").arg(int(c.kind)), kUi.text(c.key), radioBox);
        choices_->addButton(b, int(c.kind));
        radios->addWidget(b);
    }
    radios->addStretch();
    outer->addWidget(radioBox);

    auto *grid = new QGridLayout;
    outer->addLayout(grid, 1);
    yearLabel_ = label(kUi.text("Rok"), this);
    year_ = kUi.named<QSpinBox>("ObdobiYear_SE", this);
    year_->setRange(PeriodSelection::kMinYear, PeriodSelection::kMaxYear);
    monthLabel_ = label(kUi.text("Mesic"), this);
    month_ = kUi.named<QComboBox>("ObdobiMonth_CB", this);
    // Combo index i stands for month i + 1; both the month handler and refresh rely on this
    // offset.
    for (int m = 1; m <= 12; ++m)
        month_->addItem(kUi.text(QStringLiteral("M%1").arg(m)));
    monthButtons_ = kUi.named<QWidget>("ObdobiMonth_SB", this);
    auto *mb = new QVBoxLayout(monthButtons_);
    mb->setContentsMargins(0, 0, 0, 0);
    mb->setSpacing(0);
    auto *up = kUi.named<QToolButton>("ObdobiMonthUp", monthButtons_);
    up->setArrowType(Qt::UpArrow);
    auto *down = kUi.named<QToolButton>("ObdobiMonthDown", monthButtons_);
    down->setArrowType(Qt::DownArrow);
    mb->addWidget(up);
    mb->addWidget(down);
    dayLabel_ = label(kUi.text("Den"), this);
    day_ = kUi.named<QSpinBox>("ObdobiDay_SE", this);
    day_->setRange(1, 31);
    weekLabel_ = label(kUi.text("Tyden"), this);
    week_ = kUi.named<QSpinBox>("ObdobiWeek_SE", this);
    // The week count depends on the year; refresh sets the maximum again on every pass.
    week_->setRange(1, PeriodSelection::weekCount(period_.year()));
    startLabel_ = label(kUi.text("Start"), this);
    start_ = kUi.named<QDateTimeEdit>("DateTimeStart_DTP", this);
    // The date and time forms of the table grid.
    const QString dateTimeForm = Locale::current().shortDateFormat() + QLatin1Char(' ') + Locale::current().timeFormat();
    start_->setDisplayFormat(dateTimeForm);
    start_->setCalendarPopup(true);
    endLabel_ = label(kUi.text("Stop"), this);
    end_ = kUi.named<QDateTimeEdit>("DateTimeEnd_DTP", this);
    end_->setDisplayFormat(dateTimeForm);
    end_->setCalendarPopup(true);
    // The label's key folds to the choice's "poslednich": it cannot be registered with its own
    // default, which therefore stands here.
    spanLabel_ =
        label(langText(kUi.section(), QStringLiteral("Poslednich"), QStringLiteral("Poslední období:")), this);
    span_ = kUi.named<QTimeEdit>("ObdobiLastTime_DTP", this);
    span_->setDisplayFormat(QStringLiteral("H:mm:ss"));
    span_->setToolTip(kUi.text("HPoslednich"));
    // The today button gets its text and visibility only in refresh, from the controls' today
    // value.
    todayButton_ = kUi.named<QToolButton>("SetDatum_SB", this);

    grid->addWidget(yearLabel_, 0, 0);
    grid->addWidget(year_, 0, 1);
    grid->addWidget(monthLabel_, 1, 0);
    grid->addWidget(month_, 1, 1);
    grid->addWidget(monthButtons_, 1, 2);
    grid->addWidget(dayLabel_, 2, 0);
    grid->addWidget(day_, 2, 1);
    grid->addWidget(weekLabel_, 3, 0);
    grid->addWidget(week_, 3, 1);
    grid->addWidget(todayButton_, 4, 1);
    grid->addWidget(startLabel_, 5, 0);
    grid->addWidget(start_, 5, 1, 1, 2);
    grid->addWidget(endLabel_, 6, 0);
    grid->addWidget(end_, 6, 1, 1, 2);
    grid->addWidget(spanLabel_, 7, 0);
    grid->addWidget(span_, 7, 1);
    // Row 8 takes the spare height, so the rows above stay packed at the top.
    grid->setRowStretch(8, 1);
    // In the dialog's form the span editor and its label stay hidden: refresh touches them only
    // when graphForm_ is set.
    if (!graphForm_) {
        spanLabel_->hide();
        span_->hide();
    }

    // Every handler wraps its edit in change, so whatever the selection makes of an edit is
    // written back into all widgets, not only the one the user touched.
    connect(choices_, &QButtonGroup::idClicked, this,
            [this](int id) { change([&] { period_.setKind(PeriodSelection::Kind(id)); }); });
    connect(year_, &QSpinBox::valueChanged, this, [this](int v) { change([&] { period_.setYear(v); }); });
    connect(month_, &QComboBox::currentIndexChanged, this, [this](int i) { change([&] { period_.setMonth(i + 1); }); });
    connect(up, &QToolButton::clicked, this, [this] { change([&] { period_.stepMonth(+1); }); });
    connect(down, &QToolButton::clicked, this, [this] { change([&] { period_.stepMonth(-1); }); });
    connect(day_, &QSpinBox::valueChanged, this, [this](int v) { change([&] { period_.setDay(v); }); });
    connect(week_, &QSpinBox::valueChanged, this, [this](int v) { change([&] { period_.setWeek(v); }); });
    connect(start_, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime &v) { change([&] { period_.setStart(v); }); });
    connect(end_, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime &v) { change([&] { period_.setEnd(v); }); });
    connect(span_, &QTimeEdit::timeChanged, this, [this](const QTime &v) { change([&] { period_.setLastSpan(v); }); });
    // The date comes from today_, so a date set through setToday takes the place of the clock.
    connect(todayButton_, &QToolButton::clicked, this, [this] { change([&] { period_.setToday(today_()); }); });
    // Fills the widgets from the default selection. The connections already exist, so the signals
    // this raises reach change, which drops them while refreshing_ is set.
    refresh();
}

QAbstractButton *PeriodControls::choiceButton(PeriodSelection::Kind kind) const
{
    // Returns nullptr for a kind that has no button in this form, such as Last in the dialog's
    // form.
    return choices_->button(int(kind));
}

void PeriodControls::setPeriod(const PeriodSelection &period)
{
    period_ = period;
    // The dialog's form has no Last choice, so a selection of that kind is turned into All;
    // period() then returns All as well.
    if (!graphForm_ && period_.kind() == PeriodSelection::Last)
        period_.setKind(PeriodSelection::All);
    refresh();
}

void PeriodControls::change(const std::function<void()> &edit)
{
    // Setting the controls from the period fires their change signals again: those are not
    // edits of the user.
    if (refreshing_)
        return;
    // The edit is applied first, then refresh writes the whole selection back, and only then do
    // listeners hear changed(); signals raised during refresh stop at the guard above.
    edit();
    refresh();
    Q_EMIT changed();
}

void PeriodControls::refresh()
{
    refreshing_ = true;
    // controls(graphForm_) decides, for the current kind, which fields are visible and which are
    // enabled.
    const PeriodSelection::Controls c = period_.controls(graphForm_);
    // When the kind has no button in this form, the previously checked button stays checked.
    if (QAbstractButton *b = choices_->button(int(period_.kind())))
        b->setChecked(true);
    year_->setValue(period_.year());
    // Month 1 to 12 maps to combo index 0 to 11.
    month_->setCurrentIndex(period_.month() - 1);
    day_->setValue(period_.day());
    // The maximum is set before the value because QSpinBox clamps setValue to its range, and a
    // week above the old maximum would otherwise be cut down.
    week_->setMaximum(PeriodSelection::weekCount(period_.year()));   // 53, or 54 in some years
    week_->setValue(period_.week());
    start_->setDateTime(period_.start());
    end_->setDateTime(period_.end());
    span_->setTime(period_.lastSpan());

    // Each label follows its widget's visibility only; labels are never disabled.
    const auto show = [](QWidget *w, QLabel *l, bool visible, bool enabled) {
        w->setVisible(visible);
        w->setEnabled(enabled);
        if (l)
            l->setVisible(visible);
    };
    show(year_, yearLabel_, c.yearVisible, c.yearEnabled);
    show(month_, monthLabel_, c.monthVisible, c.monthEnabled);
    // The month arrow buttons have no label, and they follow the month box's visibility and
    // enabling.
    show(monthButtons_, nullptr, c.monthVisible, c.monthEnabled);
    show(day_, dayLabel_, c.dayVisible, c.dayEnabled);
    show(week_, weekLabel_, c.weekVisible, c.weekEnabled);
    show(start_, startLabel_, c.pickersVisible, c.pickersEnabled);
    show(end_, endLabel_, c.pickersVisible, c.pickersEnabled);
    // The span editor stays enabled whenever it is shown.
    if (graphForm_)
        show(span_, spanLabel_, c.spanVisible, true);
    switch (c.today) {
    case PeriodSelection::TodayButton::Hidden: break;
    case PeriodSelection::TodayButton::Today: todayButton_->setText(kUi.text("Str1")); break;
    case PeriodSelection::TodayButton::ThisWeek: todayButton_->setText(kUi.text("Str2")); break;
    case PeriodSelection::TodayButton::ThisMonth: todayButton_->setText(kUi.text("Str3")); break;
    case PeriodSelection::TodayButton::ThisYear: todayButton_->setText(kUi.text("Str4")); break;
    }
    // In the Hidden case the text is left as it was; the button is simply not shown.
    todayButton_->setVisible(c.today != PeriodSelection::TodayButton::Hidden);
    // Cleared last, so widget signals after this point count as user edits again.
    refreshing_ = false;
}

} // namespace elvor
