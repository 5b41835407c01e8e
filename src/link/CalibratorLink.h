#pragma once

#include "transport/Transport.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <memory>

namespace elvor {

class Locale;

// The serial link to one calibrator (1 or 2): short ASCII commands ended by CR, answers ended by
// CR LF. Each calibrator has its own port, independent of the device link; a busy flag refuses a
// transaction that starts while another runs on the same calibrator.
class CalibratorLink {
public:
    static constexpr int ResponseTimeoutMs = 800;
    static constexpr int Attempts = 3;
    static constexpr int DefaultSpeedIndex = 4;     // 9600 Bd
    static constexpr double NoValue = -100;         // a value answer of two bytes or fewer
    static const std::array<quint32, 6> Speeds;     // 300 .. 19200 Bd
    // The speed of a stored index; an index outside the table gives 9600 Bd.
    static quint32 speedOf(int index);
    // Functions the calibrator offers: 7 on calibrator 1, 9 (with NTC and Open) on calibrator 2.
    static int functionCount(int number) { return number == 2 ? 9 : 7; }

    // The program's two calibrator links (1, 2): opened by the settings window, open until the
    // program ends.
    static CalibratorLink &instance(int number);

    explicit CalibratorLink(int number);
    ~CalibratorLink();
    CalibratorLink(const CalibratorLink &) = delete;
    CalibratorLink &operator=(const CalibratorLink &) = delete;

    int number() const { return number_; }
    // Opens the port (8 data bits, no parity, one stop bit, no flow control), closing an open
    // one first. A registered name (the virtual calibrators) is served in-process. Throws
    // LinkError "Port  %s  nelze otevřít".
    void open(const QString &portName, int speedIndex);
    void close();
    bool isOpen() const;
    QString portName() const { return portName_; }
    bool busy() const { return busy_; }

    // The function index the calibrator reports ("V?"). Throws LinkError.
    int queryFunction();
    // The output value the calibrator reports ("A?"), NoValue for an answer of two bytes or
    // fewer. The answer is read with the decimal separator of `locale`. Throws LinkError.
    double queryValue(const Locale &locale);
    // 0 when the calibrator answered exactly "Ok\r\n", else -1. Throws LinkError.
    int setFunction(int index);
    int setValue(double value);

    // One command (without its CR): the answer, which ends in CR LF. Throws LinkError: busy,
    // no answer in all attempts, an answer not ending in CR LF.
    QByteArray transact(const QByteArray &command, int answerLength);

    // The value as "A" sends it: shortest decimal form, up to 15 significant digits, with a
    // point whatever the system's separator.
    static QString formatValue(double value);
    // The number in a value answer by the calibrator's rule: a point becomes the locale's
    // separator, controls, blanks, signs and commas are dropped. False when no number is left.
    static bool parseValue(const QByteArray &answer, const Locale &locale, double &value);

private:
    int number_;
    QString portName_;
    std::unique_ptr<Transport> transport_;
    bool busy_ = false;
};

} // namespace elvor
