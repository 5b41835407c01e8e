/*
 * Talks to one of two calibrators over its own port, one ASCII command per transaction. open()
 * picks an in-process transport registered under the port's name or a serial one. transact()
 * writes the command with CR, then collects the answer byte by byte until CR LF, the expected
 * length or the response time. The query and set methods build on transact() and turn the answer
 * into an index, a number or a 0/-1 result.
 */
#include "link/CalibratorLink.h"

#include "base/Locale.h"
#include "base/TextRegistry.h"
#include "link/LinkError.h"
#include "link/SerialTransport.h"

#include <QDeadlineTimer>

namespace elvor {

namespace {

const TextRegistration texts{
    {"LangStr", "MeatestObsazeno", "Meatest - Komunikační linka je obsazena"},
    {"LangStr", "ChybaKomunikaceMeatest", "Chyba komunikace MEATEST"},
    {"LangStr", "ChybaKomunikaceMeatestCRLF", "Chyba komunikace MEATEST!"},
    {"LangStr", "MeatestNecislo", "Meatest - odpověď \"%1\" není číslo"},
    {"LangStr", "MeatestFunkce", "Meatest - neznámá funkce v odpovědi \"%1\""},
};

QString text(const char *key)
{
    return registeredText(QStringLiteral("LangStr"), QLatin1String(key));
}

// Used only in error texts: bytes 32..126 stay as they are and all others become ".", so an answer
// "X\r\n" shows as "X..".
QString printable(const QByteArray &bytes)
{
    QString out;
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        out += u >= 32 && u < 127 ? QChar(QLatin1Char(c)) : QChar(u'.');
    }
    return out;
}

} // namespace

const std::array<quint32, 6> CalibratorLink::Speeds = {300, 600, 1200, 2400, 9600, 19200};

quint32 CalibratorLink::speedOf(int index)
{
    // Example: a stored index of 7 falls back to index 4, giving 9600 Bd.
    if (index < 0 || index >= int(Speeds.size()))
        index = DefaultSpeedIndex;
    return Speeds[size_t(index)];
}

CalibratorLink &CalibratorLink::instance(int number)
{
    // Any number other than 2 returns calibrator 1.
    static CalibratorLink first(1), second(2);
    return number == 2 ? second : first;
}

CalibratorLink::CalibratorLink(int number) : number_(number) {}

CalibratorLink::~CalibratorLink()
{
    close();
}

void CalibratorLink::open(const QString &portName, int speedIndex)
{
    close();
    PortSettings settings;
    settings.name = portName;
    settings.baudRate = speedOf(speedIndex);
    settings.parity = Parity::None;
    settings.responseTimeoutMs = ResponseTimeoutMs;
    // The new transport is kept only after its open succeeded; a throwing open leaves the link
    // closed, since close() above already dropped the old one.
    std::unique_ptr<Transport> transport = createRegisteredTransport(portName);
    if (!transport)
        transport = std::make_unique<SerialTransport>();
    transport->open(settings);   // throws with the port's name
    transport_ = std::move(transport);
    portName_ = portName;
    busy_ = false;
}

void CalibratorLink::close()
{
    if (transport_)
        transport_->close();
    transport_.reset();
}

bool CalibratorLink::isOpen() const
{
    return transport_ && transport_->isOpen();
}

QByteArray CalibratorLink::transact(const QByteArray &command, int answerLength)
{
    if (busy_)
        throw LinkError(text("MeatestObsazeno"));
    busy_ = true;
    // Clears the busy flag on every way out of this method, including each throw below; without it
    // one failed transaction would refuse all later ones.
    struct Clear {
        bool &flag;
        ~Clear() { flag = false; }
    } clear{busy_};

    for (int attempt = 0; attempt < Attempts; ++attempt) {
        // Every attempt on a closed port is skipped, so the loop ends in the final throw.
        if (!isOpen())
            continue;   // nothing can answer on a port that is not open
        transport_->purge();
        transport_->write(command + '\r');
        transport_->drain();
        // The answer ends at its CR LF; a calibrator that stops short of it is waited for only
        // until the response time has passed.
        QByteArray answer;
        QDeadlineTimer deadline(ResponseTimeoutMs);
        // Example: "F2" with answerLength 8 and a reply "Ok\r\n" stops after 4 bytes at the CR LF.
        while (answer.size() < answerLength && !answer.endsWith("\r\n")) {
            const qint64 left = deadline.remainingTime();
            if (left <= 0)
                break;
            const QByteArray got = transport_->read(1, int(left));
            if (got.isEmpty())
                break;
            answer += got;
        }
        // Only a silent attempt is repeated; a partial answer throws at once below.
        if (answer.isEmpty())
            continue;
        if (!answer.endsWith("\r\n"))
            throw LinkError(text("ChybaKomunikaceMeatestCRLF"));
        return answer;
    }
    throw LinkError(text("ChybaKomunikaceMeatest"));
}

int CalibratorLink::queryFunction()
{
    const QByteArray answer = transact("V?", 8);
    // The second byte is read as a digit; answers of three bytes or fewer give -1 and throw.
    const int index = answer.size() > 3 ? answer.at(1) - '0' : -1;
    if (index < 0 || index >= functionCount(number_))
        throw LinkError(text("MeatestFunkce").arg(printable(answer)));
    return index;
}

double CalibratorLink::queryValue(const Locale &locale)
{
    const QByteArray answer = transact("A?", 25);
    if (answer.size() <= 2)
        return NoValue;
    double value = 0;
    if (!parseValue(answer, locale, value))
        throw LinkError(text("MeatestNecislo").arg(printable(answer)));
    return value;
}

int CalibratorLink::setFunction(int index)
{
    const QByteArray answer = transact("F" + QByteArray::number(index), 8);
    return answer == "Ok\r\n" ? 0 : -1;
}

int CalibratorLink::setValue(double value)
{
    const QByteArray answer = transact("A" + formatValue(value).toLatin1(), 8);
    return answer == "Ok\r\n" ? 0 : -1;
}

QString CalibratorLink::formatValue(double value)
{
    return Locale().formatFloat(value);   // the default Locale writes a point
}

bool CalibratorLink::parseValue(const QByteArray &answer, const Locale &locale, double &value)
{
    QString number;
    // The last byte is never looked at; its CR is dropped anyway because 13 is below 46. Example:
    // "12.5\r\n" with a comma locale becomes "12,5".
    for (qsizetype i = 0; i + 1 < answer.size(); ++i) {
        const auto c = static_cast<unsigned char>(answer.at(i));
        if (c == '.')
            number += locale.decimalSeparator();
        else if (c > 45)
            number += QChar(QLatin1Char(char(c)));
    }
    bool ok = false;
    value = locale.parseFloat(number, &ok);
    return ok;
}

} // namespace elvor
