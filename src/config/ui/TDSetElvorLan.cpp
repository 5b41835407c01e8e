/*
 * Edits the device's IP address, subnet mask and default gateway, and shows its MAC address
 * read-only. load reads the LAN record and shows its addresses as text. okClick copies that
 * record, replaces only the three addresses with the parsed fields and writes the copy. On success
 * the copy becomes the stored record and the dialog closes; on an error it stays open with the
 * typed text, so the user can correct it.
 */
#include "config/ui/TDSetElvorLan.h"

#include "base/Errors.h"
#include "ui/DialogTexts.h"
#include "ui/WindowBuilder.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace elvor {

namespace {

const TextRegistration kTexts{
    {"SetElvorLan", "Caption", "Nastavení Elvoru - LAN"},
    {"SetElvorLan", "LIP", "IP adresa:"},
    {"SetElvorLan", "HIP", "IP adresa ELVORu"},
    {"SetElvorLan", "LSubNet", "Maska podsítě:"},
    {"SetElvorLan", "HSubNet", "Maska podsítě"},
    {"SetElvorLan", "LGateway", "Výchozí brána:"},
    {"SetElvorLan", "HGateway", "Výchozí brána"},
    {"SetElvorLan", "LLMac", "MAC adresa:"},
    {"SetElvorLan", "BOk", "&Nastavit"},
};

const WindowBuilder kUi(QStringLiteral("SetElvorLan"));

} // namespace

TDSetElvorLan::TDSetElvorLan(DeviceCommands &commands, QWidget *parent) : QDialog(parent), commands_(commands)
{
    kUi.nameWindow(this, "TDSetElvorLan");
    ip_ = kUi.named<QLineEdit>("IP", this);
    mask_ = kUi.named<QLineEdit>("SubNet", this);
    gateway_ = kUi.named<QLineEdit>("Gateway", this);
    // The MAC address is a label, never sent from a field; it reaches the device only as part of
    // the copied record.
    mac_ = kUi.label("LMac", this);
    auto *ok = kUi.named<QPushButton>("BOk", this);
    ok->setAutoDefault(false);
    auto *close = kUi.closeButton("Close_BB", this);
    close->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(kUi.label("LIP", this), ip_);
    form->addRow(kUi.label("LSubNet", this), mask_);
    form->addRow(kUi.label("LGateway", this), gateway_);
    form->addRow(kUi.label("LLMac", this), mac_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    kUi.applyTexts(this);

    connect(ok, &QPushButton::clicked, this, &TDSetElvorLan::okClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void TDSetElvorLan::load()
{
    record_ = readLan(commands_);
    ip_->setText(ipv4Text(record_.ip()));
    mask_->setText(ipv4Text(record_.mask()));
    gateway_->setText(ipv4Text(record_.gateway()));
    mac_->setText(record_.macText());
}

void TDSetElvorLan::okClick()
{
    try {
        // Working on a copy leaves record_ as read if parsing or writing fails.
        LanRecord r = record_;
        // An ElvorError from parsing any of the three fields reaches the same handler as a write
        // error.
        r.setAddresses(parseIpv4(ip_->text()), parseIpv4(mask_->text()), parseIpv4(gateway_->text()));
        writeLan(commands_, r);
        // record_ changes only after the write has succeeded.
        record_ = r;
    } catch (const ElvorError &e) {
        showError(e);
        return;
    }
    // Reached only on success; an error returns early and keeps the dialog open.
    accept();
}

} // namespace elvor
