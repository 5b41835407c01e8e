#pragma once

#include "support/SimLink.h"

#include <QDateTime>

// One virtual device of a profile at station 0, its clock standing at 14.3.2024 10:37:12, and
// the program's open link to it.
struct SimSession : elvor::SimLink {
    explicit SimSession(elvor::sim::Profile profile) : SimLink(profile)
    {
        bus->addDevice(0, profile, 4800);
        device().clock().freeze(QDateTime(QDate(2024, 3, 14), QTime(10, 37, 12)));
        open();
    }

    elvor::sim::ObjectStore &store() const { return device().store(); }
};
