/*
 * Reads the device display over the command link: the clock text, the operating and service pages,
 * and the diagnostic messages. The reader remembers the minute of its last page read, so read()
 * uses the one-line page read within the same minute. It also keeps the last status word and
 * re-reads messages only when that word changes. open() sets both of these, and read() relies on
 * them. ReadingCountdown counts down the seconds between periodic reads.
 */
#include "views/DisplayReading.h"

#include "base/TextRegistry.h"

#include "base/Texts.h"
#include "link/DeviceCommands.h"
#include "base/Errors.h"
#include "model/Bytes.h"
#include "device/DeviceClock.h"
#include "device/TextObjectReader.h"

#include <algorithm>

namespace elvor {

namespace {

const TextRegistration kMessageTexts{
    {"ZDisp", "NelzeNacistStavoveSlovo", "Nelze načíst stavové slovo"},
};

} // namespace

PageColumns twoLinePages(const TextObject &text)
{
    PageColumns out;
    for (qsizetype i = 0; i < text.count(); i += 2) {
        out.first.append(text.line(i));
        out.second.append(text.line(i + 1));
    }
    return out;
}

PageColumns oneLinePages(const TextObject &text)
{
    PageColumns out;
    out.first = text.lines();
    return out;
}

DisplayPages DisplayReader::readFullPages()
{
    DisplayPages p;
    p.full = true;
    p.clock = ReadDeviceClockText(commands_);
    p.operating = twoLinePages(readTextObject(commands_, XDisplay, OperatingPagesTwoLines));
    p.service = twoLinePages(readTextObject(commands_, XDisplay, ServicePagesTwoLines));
    return p;
}

DisplayPages DisplayReader::readQuickPages()
{
    DisplayPages p;
    p.full = false;
    p.clock = ReadDeviceClockText(commands_);
    p.operating = oneLinePages(readTextObject(commands_, XDisplay, OperatingPagesOneLine));
    p.service = oneLinePages(readTextObject(commands_, XDisplay, ServicePagesOneLine));
    return p;
}

QStringList DisplayReader::readMessages()
{
    return readTextObject(commands_, XErrors, DiagnosticMessagesSubcode).lines();
}

quint32 DisplayReader::readStatusWord()
{
    const QByteArray reply = commands_.readBlock(XErrors, StatusWordSubcode);
    // A status word is exactly four bytes. Any other length, an empty reply included, throws
    // InputError with the registered text.
    if (reply.size() != 4)
        throw InputError(registeredText(QStringLiteral("ZDisp"), QStringLiteral("NelzeNacistStavoveSlovo")));
    return readU32(reply, 0);
}

DisplayPages DisplayReader::pages(bool full, const QDateTime &pcNow)
{
    DisplayPages p = full ? readFullPages() : readQuickPages();
    // Stores whole minutes since the epoch, which read() compares to choose a full or quick read.
    lastMinute_ = pcNow.toSecsSinceEpoch() / 60;
    return p;
}

DisplayReader::Reading DisplayReader::open(const QDateTime &pcNow)
{
    Reading r;
    r.pages = pages(true, pcNow);
    r.messages = readMessages();
    // open() reads the messages unconditionally and stores the status word as the baseline for
    // later reads.
    status_ = readStatusWord();
    return r;
}

DisplayReader::Reading DisplayReader::read(bool fromButton, const QDateTime &pcNow)
{
    // Full pages are read on a button press, on the first read, or when the PC clock has moved to
    // another minute. For example, after a read at 10:00:05, a timed read at 10:00:50 is quick and
    // one at 10:01:02 is full.
    const bool full = fromButton || !lastMinute_ || *lastMinute_ != pcNow.toSecsSinceEpoch() / 60;
    Reading r;
    r.pages = pages(full, pcNow);
    quint32 status = readStatusWord();
    // Messages are re-read while the status word keeps changing, at most MaxStatusRounds times. If
    // the status equals the stored one from the start, r.messages stays empty.
    for (int round = 0; round < MaxStatusRounds && status != status_; ++round) {
        status_ = status;
        r.messages = readMessages();
        status = readStatusWord();
    }
    return r;
}

void DisplayReader::clearMessages()
{
    // The clear is a write of one zero byte to the same subcode the messages are read from.
    commands_.writeBlock(XErrors, DiagnosticMessagesSubcode, QByteArray(1, '\0'));
}

void ReadingCountdown::setPeriod(int seconds)
{
    // The period is kept within 1 to 60 seconds. A running countdown longer than the new period is
    // cut down to it.
    period_ = std::clamp(seconds, 1, 60);
    remaining_ = std::min(remaining_, period_);
}

bool ReadingCountdown::tick()
{
    // Fires once per period. With a period of 3 and 3 remaining, ticks return false, false and
    // then true, and the count restarts at 3.
    if (remaining_ < 2) {
        remaining_ = period_;
        return true;
    }
    --remaining_;
    return false;
}

PageColumns readConfigPages(DeviceCommands &commands)
{
    return twoLinePages(readTextObject(commands, XDisplay, ConfigPagesTwoLines));
}

} // namespace elvor
