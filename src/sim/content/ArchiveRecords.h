#pragma once

#include "sim/ObjectStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace elvor::sim {

class VirtualDevice;

// An archive block whose records are given one by one instead of being computed from the clock:
// the records a test (or the benchmark) needs, among them the ones a real archive produces now
// and then and that break a careless readout: a real-time stamp that goes backwards when the
// device clock is set, equal counters in column 1, status-word changes. Records may be appended
// while the device runs; a read returns what the block holds when the read starts.
//
// The record request: parameter 1 (from) and parameter 2 (to) are packed times; a record is sent
// when its time is after `from` (or equal to it, with fromInclusive) and, when `to` is given and
// is not 0xFFFFFFFF, not after `to`. Records are sent in storage order. Every request's
// parameters are kept as they arrived.
class ScriptedArchive {
public:
    struct Column {
        int type = 0;          // 0 float, 1 operating time, 2 status word, 3 packed time
        QString name;
        QString group;
    };
    struct Record {
        quint32 time = 0;      // column 0, packed
        quint32 counter = 0;   // column 1
        std::vector<quint32> values;   // columns 2 and on
    };
    struct Request {
        std::optional<quint32> from, to;
    };

    // Replaces block k's (1 to 4) columns and records on the device. Columns 0 and 1 are the
    // packed time ("rtc [pktime]") and the operating time; `more` are the columns after them.
    static std::shared_ptr<ScriptedArchive> install(ObjectStore &store, int block, const QList<Column> &more);

    int columnCount() const { return int(columns_.size()); }
    void append(const Record &record) { records_.push_back(record); }
    void clear() { records_.clear(); }
    qsizetype size() const { return qsizetype(records_.size()); }
    const std::vector<Record> &records() const { return records_; }
    const QList<Request> &requests() const { return requests_; }
    void setFromInclusive(bool inclusive) { fromInclusive_ = inclusive; }

    // Faults by name that break a readout:
    //   short-record:I    record I (from 0, in the answer) loses its last 4 bytes, so every
    //                     record after it is shifted
    //   long-record:I     record I carries 4 bytes too many
    // Returns false for a name it does not know.
    bool setFault(const QString &fault);

    // A series of `count` records from `start`, one per `periodSecs`, counters advancing with
    // the time; each value column follows the record's number. Options make the awkward ones:
    // from record `clockSetBackAt` on, real time lies `setBackSecs` earlier (the counter goes
    // on); record `equalCounterAt` repeats the counter of the record before; the status word
    // (type 2 columns) changes every `statusEvery` records.
    struct Series {
        QDateTime start;
        int count = 0;
        int periodSecs = 60;
        quint32 firstCounter = 100000;
        int clockSetBackAt = -1;
        int setBackSecs = 0;
        int equalCounterAt = -1;
        int statusEvery = 0;
    };
    void appendSeries(const Series &series);

    // The bytes of one record as the device sends it.
    QByteArray encode(const Record &record) const;

private:
    QByteArray answer(const ReadArgs &args);

    std::vector<Column> columns_;
    std::vector<Record> records_;
    QList<Request> requests_;
    bool fromInclusive_ = false;
    int shortAt_ = -1;
    int longAt_ = -1;
    ObjectStore *store_ = nullptr;
};

// Faults of the whole archive engine by name:
//   endless-erase    an erase is polled for ever: the device keeps answering with growing
//                    continuation values and never reports it done
// Returns false for a name it does not know.
bool setArchiveDeviceFault(VirtualDevice &device, const QString &fault);

} // namespace elvor::sim
