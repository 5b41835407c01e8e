#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace elvor::sim {

enum class Profile { Elvor29, Elvor20 };
QString profileName(Profile profile);                        // "elvor29", "elvor20"
std::optional<Profile> profileFromName(const QString &name);   // case-insensitive

// Thrown by an object's handler: the device answers with an error reply carrying this return
// code and, optionally, a text.
struct DeviceReturn {
    quint8 code;
    QByteArray text;
};

// Return codes a virtual device answers with on its own. Content handlers may throw any others.
namespace DeviceRc {
constexpr quint8 Confirm = 10;           // a write with bit 25 of the Subcode set
constexpr quint8 WrongPassword = 11;     // the password sent is not the device's
constexpr quint8 MetroPassword = 12;     // the object needs the metrological password
constexpr quint8 UserPassword = 13;      // the object needs the user password
constexpr quint8 NotPresent = 16;        // no such object
constexpr quint8 ReadOnly = 20;          // the object cannot be written
constexpr quint8 PasswordLength = 21;    // a new password of the wrong length
constexpr quint8 PasswordMismatch = 22;  // the confirmation differs from the new password
constexpr quint8 BadData = 23;           // the data written have the wrong length or value
constexpr quint8 BadRequest = 24;        // a request without Subcode or with odd parameters
constexpr quint8 Internal = 25;          // a handler failed in an unexpected way
} // namespace DeviceRc

struct ReadArgs {
    quint32 subcode = 0;    // as requested, without the stream bit
    QByteArray params;      // bytes after the Subcode: empty, parameter 1, or parameters 1 and 2
    bool stream = false;    // the request had bit 31 set
};
struct WriteArgs {
    quint32 subcode = 0;    // as requested, without the stream bit
    QByteArray data;        // the whole object as the PC sent it (blocks joined)
};
using ReadHandler = std::function<QByteArray(const ReadArgs &)>;
using WriteHandler = std::function<void(const WriteArgs &)>;  // throw DeviceReturn to refuse

// One device object. Reads return `bytes` unless a read handler computes them; writes replace
// `bytes` (when writable) unless a write handler takes them.
struct SimObject {
    QByteArray bytes;
    ReadHandler read;
    WriteHandler write;
    bool writable = false;
    // Non-zero: the device has no such object and answers every request with this return code
    // (16 or 52; 17 for sums formats).
    quint8 notPresent = 0;
    // Return code demanded before a write is accepted: 0 none, 13 user password,
    // 12 metrological password.
    quint8 writeLock = 0;
    // A write must come with bit 25 of the Subcode cleared; with it set the device answers 10.
    // Define such an object at its Subcode without bit 25.
    bool confirm = false;
    // The object also answers every Subcode with the same top byte (items in the low 24 bits);
    // the handlers see the full Subcode.
    bool itemRange = false;
    // Records of this many bytes (archive blocks): a long read is split only between records and
    // each continuation value is the number of the next record (from 1), so the PC's progress,
    // which is given the record count, moves with the records.
    int recordSize = 0;
    // A write without data starts a long operation (an archive block's erase): the device
    // answers the PC's polls with growing continuation values and then 0, and calls this when
    // the operation completes so that the content can clear itself. Archive blocks (codes 2 to
    // 5) run such an operation even without it.
    std::function<void()> command;
};

// The objects of one virtual device by (command code, Subcode).
class ObjectStore {
public:
    SimObject &define(quint8 code, quint32 subcode);
    // Exact match first, then an itemRange object of the same top byte.
    SimObject *find(quint8 code, quint32 subcode);
    // Only an object defined at exactly this Subcode.
    const SimObject *findExact(quint8 code, quint32 subcode) const;
    const SimObject *find(quint8 code, quint32 subcode) const;

    void setBytes(quint8 code, quint32 subcode, const QByteArray &bytes, bool writable = false);
    // Lines joined with CR LF, encoded in code page 1250 (or 1251 when the device is so set).
    void setText(quint8 code, quint32 subcode, const QStringList &lines);
    void setNotPresent(quint8 code, quint32 subcode, quint8 returnCode);
    // The object's current bytes (a read handler is called with an empty ReadArgs).
    QByteArray bytes(quint8 code, quint32 subcode) const;

    // Device texts' code page: 1250 (default) or 1251.
    int codePage() const { return codePage_; }
    void setCodePage(int cp) { codePage_ = cp; }
    QByteArray encodeText(const QString &text) const;

private:
    std::map<std::pair<quint8, quint32>, SimObject> objects_;
    int codePage_ = 1250;
};

} // namespace elvor::sim
