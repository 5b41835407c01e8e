#pragma once

#include "device/MaximaReader.h"

#include <QDateTime>
#include <QString>

namespace elvor {

class DeviceCommands;

// The value stored and returned for a quantity whose read failed (also in archive tables).
constexpr double ReadFailedMarker = -1.2345678e-37;

// The current values of catalogue items, reading each device object at most once between two
// clear() calls, however many of its items are asked for: the data collection clears it at the
// start of every cycle. A request never raises: a failed read or decode leaves the object's bit
// clear (the next request reads again) and returns ReadFailedMarker.
//
// | kind            | object read                                          | bit          |
// |-----------------|------------------------------------------------------|--------------|
// | 0, 9, 10, 11    | sums (21, 80-bit; 64- and 32-bit floats when the device lacks them), operating times (22, 0x20000000), status word (13, 0x10000000) | 0x01 and 0x08 |
// | 1               | user sums (24, same formats)                         | 0x80         |
// | 2 / 3 / 4       | variables 25, 0x01000000 / 0x21000000 / 0x41000000   | 0x02 / 0x40 / 0x04 |
// | 5               | user constants 10, 0x41000000                        | 0x20         |
// | 6, 7, 8         | maxima (18), in the older or the newer layout        | 0x10         |
// | 12 and above    | nothing; 0                                           |              |
class ValueCache {
public:
    enum Bit : quint8 {
        SumsBit = 0x01, SystemBit = 0x02, InstantBit = 0x04, TimesBit = 0x08, MaximaBit = 0x10,
        UserConstantsBit = 0x20, AuxiliaryBit = 0x40, UserSumsBit = 0x80,
    };

    explicit ValueCache(DeviceCommands &commands);

    void clear() { bits_ = 0; }
    quint8 bits() const { return bits_; }

    double value(int kind, int item);

    // From the last successful read of the sums object and its companions.
    QDateTime deviceTime() const { return deviceTime_; }
    int dayOfWeek() const { return deviceTime_.isValid() ? deviceTime_.date().dayOfWeek() : 0; }
    quint32 operatingTime(int which) const { return which == 0 ? workTime_ : errorTime_; }
    quint32 statusWord() const { return statusWord_; }
    // Sum formats the device answered in (3 = 80-bit, 2 = double, 1 = single).
    int sumsFormat() const { return sumsFormat_; }
    int userSumsFormat() const { return userSumsFormat_; }
    // Why the last failed request failed; empty after a request that succeeded.
    const QString &lastError() const { return lastError_; }

private:
    double compute(int kind, int item);
    void readSums();
    void readUserSums();
    void readFloats(quint8 command, quint32 subcode, quint8 bit, QList<quint32> &into);
    void readMaxima();

    DeviceCommands &commands_;
    MaximaReader maxima_;
    quint8 bits_ = 0;
    QList<double> sums_, userSums_;
    QList<quint32> system_, auxiliary_, instant_, userConstants_;
    MaximaReading maximaReading_;
    QDateTime deviceTime_;
    quint32 workTime_ = 0, errorTime_ = 0, statusWord_ = 0;
    int sumsFormat_ = 3, userSumsFormat_ = 3;
    QString lastError_;
};

} // namespace elvor
