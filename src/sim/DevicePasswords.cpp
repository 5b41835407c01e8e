/*
 * Keeps, for each level, the password, the time it was unlocked and the state of the change
 * procedure; enter and changeStep compare what the PC sent, with trailing zero bytes removed,
 * against the stored password. unlocked measures a session as the gap between the unlock time and
 * the device time passed in, which is why clockShifted moves stored unlock times along with the
 * clock. lock clears every session and any change in progress, and allows combines both levels
 * into one check for a write lock.
 */
#include "sim/DevicePasswords.h"

namespace elvor::sim {

namespace {
// The PC may pad the text with zero bytes; the password is the characters before them.
QByteArray withoutPadding(QByteArray text)
{
    while (text.endsWith('\0'))
        text.chop(1);
    return text;
}
} // namespace

DevicePasswords::DevicePasswords(Profile profile)
    : length_(profile == Profile::Elvor20 ? 4 : 8)
{
    // Initial passwords fill the profile's length: "0000" and "9999" on an ELVOR 20, eight
    // characters on an ELVOR 29.
    at(PasswordLevel::User).password = QByteArray(length_, '0');
    at(PasswordLevel::Metrological).password = QByteArray(length_, '9');
}

void DevicePasswords::setPassword(PasswordLevel level, const QByteArray &password)
{
    at(level).password = password;
}

DevicePasswords::Outcome DevicePasswords::enter(PasswordLevel level, const QByteArray &text, const QDateTime &now)
{
    Level &l = at(level);
    // A wrong password also ends a session already open on that level.
    if (withoutPadding(text) != l.password) {
        l.unlockedAt = QDateTime();
        return Outcome::Wrong;
    }
    l.unlockedAt = now;
    return Outcome::Accepted;
}

bool DevicePasswords::unlocked(PasswordLevel level, const QDateTime &now) const
{
    const QDateTime &since = at(level).unlockedAt;
    // A device time earlier than the unlock time counts as locked.
    if (!since.isValid() || now < since)
        return false;
    // The comparison is strict: with 600 seconds, a level unlocked at 10:00:00 is still open at
    // 10:09:59 and locked at 10:10:00.
    return since.secsTo(now) < unlockSeconds_;
}

bool DevicePasswords::allows(quint8 writeLock, const QDateTime &now) const
{
    if (writeLock == 0)
        return true;
    if (unlocked(PasswordLevel::Metrological, now))
        return true;
    // The metrological lock code needs the metrological level; any other nonzero code also passes
    // with the user level.
    return writeLock != DeviceRc::MetroPassword && unlocked(PasswordLevel::User, now);
}

void DevicePasswords::lock()
{
    for (Level &l : levels_) {
        l.unlockedAt = QDateTime();
        // Resetting the state and candidate makes a change in progress start again from the
        // current password.
        l.state = 0;
        l.candidate.clear();
    }
}

void DevicePasswords::clockShifted(qint64 secs)
{
    for (Level &l : levels_) {
        // Levels that were never unlocked keep their invalid time.
        if (l.unlockedAt.isValid())
            l.unlockedAt = l.unlockedAt.addSecs(secs);
    }
}

DevicePasswords::Outcome DevicePasswords::changeStep(PasswordLevel level, const QByteArray &text, const QDateTime &now)
{
    Level &l = at(level);
    const QByteArray typed = withoutPadding(text);
    switch (l.state) {
    case 1:
        // The length is checked after the padding is removed; a wrong length keeps the state at 1
        // and the earlier steps.
        if (typed.size() != length_)
            return Outcome::BadLength;
        l.candidate = typed;
        l.state = 2;
        return Outcome::Accepted;
    case 2:
        if (typed != l.candidate) {
            l.candidate.clear();
            l.state = 0;
            return Outcome::Mismatch;
        }
        l.password = l.candidate;
        l.candidate.clear();
        l.state = 0;
        l.lastChange = now;
        return Outcome::Accepted;
    default:
        // State 0, and any state other than 1 and 2, expects the current password.
        if (typed != l.password) {
            l.state = 0;
            return Outcome::Wrong;
        }
        l.state = 1;
        return Outcome::Accepted;
    }
}

} // namespace elvor::sim
