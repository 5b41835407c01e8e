#pragma once

#include "sim/ObjectStore.h"

#include <QByteArray>
#include <QDateTime>

namespace elvor::sim {

enum class PasswordLevel { User, Metrological };

// The two passwords of a virtual device and what they unlock.
//
// A password sent by the PC (command 19, Subcode 0 for the user level, 0x40000000 for the
// metrological level) unlocks its level for a session: until the device hears SND_NKE (the
// program greets a device with it, the address search probes with it), until a wrong password is
// sent for that level, or until `unlockSeconds` (default 10 minutes) of device time have passed.
// The metrological level also opens what the user password opens.
//
// The change procedure (writes to Subcode + 0x01000000) walks through three states: 0 expects
// the current password, 1 the new one (exactly `length()` characters: 4 on an ELVOR 20, 8 on an
// ELVOR 29), 2 its confirmation. A wrong current password leaves the state at 0, a new password
// of the wrong length leaves it at 1, a confirmation that differs goes back to 0 so that the
// whole procedure, including the current password, has to be repeated.
class DevicePasswords {
public:
    enum class Outcome { Accepted, Wrong, BadLength, Mismatch };

    explicit DevicePasswords(Profile profile);

    int length() const { return length_; }
    QByteArray password(PasswordLevel level) const { return at(level).password; }
    void setPassword(PasswordLevel level, const QByteArray &password);

    // A password sent to unlock a level.
    Outcome enter(PasswordLevel level, const QByteArray &text, const QDateTime &now);
    bool unlocked(PasswordLevel level, const QDateTime &now) const;
    // Whether a write demanding the given return code (12 metrological, 13 user) may pass.
    bool allows(quint8 writeLock, const QDateTime &now) const;
    // Ends the session: both levels locked, a change procedure starts over.
    void lock();
    // The device's clock was set: keep the session's age measured in device time.
    void clockShifted(qint64 secs);
    qint64 unlockSeconds() const { return unlockSeconds_; }
    void setUnlockSeconds(qint64 secs) { unlockSeconds_ = secs; }

    // One step of the change procedure.
    Outcome changeStep(PasswordLevel level, const QByteArray &text, const QDateTime &now);
    quint32 changeState(PasswordLevel level) const { return at(level).state; }
    QDateTime lastChange(PasswordLevel level) const { return at(level).lastChange; }
    void setLastChange(PasswordLevel level, const QDateTime &t) { at(level).lastChange = t; }

private:
    struct Level {
        QByteArray password;
        QDateTime unlockedAt;
        quint32 state = 0;
        QByteArray candidate;
        QDateTime lastChange;
    };
    Level &at(PasswordLevel level) { return levels_[level == PasswordLevel::Metrological ? 1 : 0]; }
    const Level &at(PasswordLevel level) const { return levels_[level == PasswordLevel::Metrological ? 1 : 0]; }

    Level levels_[2];
    int length_;
    qint64 unlockSeconds_ = 600;
};

} // namespace elvor::sim
