/*
 * Dialog that sends one clock value to every station through BroadcastClock::run, taken either
 * from the PC clock or from the time and date fields. The port callback given to the constructor
 * is passed on to that run, together with the station address to restore. The "by PC" choice is
 * saved into the settings only after a run returns without an exception.
 */
#include "link/ui/TDBroadcastRTC.h"

#include "base/Errors.h"
#include "base/Settings.h"
#include "base/TextRegistry.h"
#include "device/BroadcastClock.h"
#include "link/DeviceCommands.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"BroadcastRTC", "Caption", "Broadcast RTC"},
    {"BroadcastRTC", "CBdlePC", "Nastavit podle PC"},
    {"BroadcastRTC", "NastavitCas", "&Nastavit čas"},
    {"BroadcastRTC", "LHeslo", "Heslo:"},
    // Passwords of both models fit: 4 characters on an ELVOR 20, 8 on an ELVOR 29.
    {"BroadcastRTC", "LZnaky", "(4 nebo 8 znaků)"},
};

const WindowBuilder kUi(QStringLiteral("BroadcastRTC"));

// The hour is padded with a blank, the minute and second with zeros: 9 h 5 min 3 s gives "
// 9:05:03".
QString timeText(const QDateTime &t)
{
    return QString::asprintf("%2d:%2.2d:%2.2d", t.time().hour(), t.time().minute(), t.time().second());
}

// The day is padded with a blank, the month to two digits with a zero, and the year to four
// digits.
QString dateText(const QDateTime &t)
{
    return QString::asprintf("%2d.%2.2d.%4.4d", t.date().day(), t.date().month(), t.date().year());
}

} // namespace

// The fields are filled from now_ here, so a clock source set later with setClockSource only
// affects the next "Set time" with the PC box checked.
TDBroadcastRTC::TDBroadcastRTC(Settings &settings, DeviceCommands &commands, std::function<void()> applyPort,
                               QWidget *parent)
    : QDialog(parent), settings_(settings), commands_(commands), applyPort_(std::move(applyPort)),
      now_([] { return QDateTime::currentDateTime(); })
{
    kUi.nameWindow(this, "TDBroadcastRTC");
    dlePc_ = kUi.named<QCheckBox>("CBdlePC", this);
    cas_ = kUi.named<QLineEdit>("ECas", this);
    cas_->setMaxLength(8);
    dat_ = kUi.named<QLineEdit>("EDat", this);
    dat_->setMaxLength(10);
    heslo_ = kUi.named<QLineEdit>("EHeslo", this);
    heslo_->setMaxLength(BroadcastClock::MaxPasswordLength);
    heslo_->setEchoMode(QLineEdit::Password);
    auto *nastavit = kUi.named<QPushButton>("NastavitCas", this);
    auto *close = kUi.closeButton("BClose", this);
    auto *grid = new QGridLayout(this);
    grid->addWidget(cas_, 0, 0);
    grid->addWidget(dat_, 0, 1);
    grid->addWidget(dlePc_, 1, 0, 1, 2);
    grid->addWidget(kUi.label("LHeslo", this), 2, 0);
    grid->addWidget(heslo_, 2, 1);
    grid->addWidget(kUi.label("LZnaky", this), 2, 2);
    grid->addWidget(nastavit, 3, 1);
    grid->addWidget(close, 3, 2);
    kUi.applyTexts(this);
    dlePc_->setChecked(settings_.SetELVOR.DlePC);
    const QDateTime now = now_();
    cas_->setText(timeText(now));
    dat_->setText(dateText(now));
    connect(nastavit, &QPushButton::clicked, this, &TDBroadcastRTC::nastavitCas);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TDBroadcastRTC::nastavitCas()
{
    try {
        PkTime t = 0;
        if (dlePc_->isChecked()) {
            const QDateTime now = now_();
            cas_->setText(timeText(now));
            dat_->setText(dateText(now));
            // The fields are refreshed first, so they show exactly the time that is sent.
            t = DateTimeToPkTime(now);
        } else {
            t = packPkTimeText(cas_->text(), dat_->text());   // malformed text: nothing is sent
        }
        const QByteArray password = heslo_->text().toLatin1();
        // The field is emptied before sending, so the password is gone from the dialog even when
        // the run fails.
        heslo_->clear();
        const int saved = settings_.SetPC.DA;
        BroadcastClock::run(commands_, password, t, [this, saved](quint8 address) {
            // The saved address goes back into the settings before the port is reopened with them.
            settings_.SetPC.DA = address == BroadcastClock::BroadcastAddress ? 255 : saved;
            applyPort_();
        });
        // Reached only when the run did not throw.
        settings_.SetELVOR.DlePC = dlePc_->isChecked();
    } catch (const ElvorError &e) {
        showError(e);
    }
}

} // namespace elvor
