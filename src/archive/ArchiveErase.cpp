/*
 * Helpers for the service action that erases one archive block's records. They read each block's
 * record count from the raw configuration, build the texts of the two confirmation questions and
 * the captions, and run the erase command. eraseInteractive asks both questions, names the
 * progress window and calls eraseBlock. eraseBlock installs an EraseGuard as the commands'
 * progress sink for the length of the command, always puts the caller's window back afterwards,
 * and turns a poll stopped by the guard into a LinkError.
 */
#include "archive/ArchiveErase.h"

#include "archive/ArchiveConfig.h"
#include "base/Prompter.h"
#include "base/TextRegistry.h"
#include "link/DeviceCommands.h"
#include "link/LinkError.h"

namespace elvor::ArchiveErase {

namespace {

const TextRegistration kTexts{
    {"AMazatArchiv", "CaptionServis", "Udržba archivační paměti"},
    {"AMazatArchiv", "BSmazatBlok", "Smazat blok"},
    {"AMazatArchiv", "SmazatBlok", "Smazat blok %d archivovaných dat !!  Pokračovat?"},
    {"AMazatArchiv", "SkutecneDataNepotrebujete", "Skutečně stará data nepotřebujete?"},
    {"AParam", "MazuProBlok", "Mažu prostor pro blok číslo"},
    {"AMazatArchiv", "MazaniNekonci", "Zařízení nedokončilo mazání bloku %1 ani po %2 dotazech; mazání bylo přerušeno."},
};

QString text(const char *section, const char *key)
{
    return registeredText(QString::fromLatin1(section), QString::fromLatin1(key));
}

} // namespace

std::array<qint32, 4> recordCounts(const QByteArray &config)
{
    std::array<qint32, 4> counts{};
    for (int b = 0; b < 4; ++b) {
        const int at = b * ArchiveBlock::Size + 32;
        // A configuration too short to hold this block's count leaves it at 0 instead of failing;
        // e.g. a 100-byte answer yields counts only for blocks 1 and 2, at offsets 32 and 72.
        if (config.size() < at + 4)
            continue;
        // The four bytes are assembled least significant first.
        counts[size_t(b)] = qint32(quint32(quint8(config[at])) | quint32(quint8(config[at + 1])) << 8 |
                                   quint32(quint8(config[at + 2])) << 16 | quint32(quint8(config[at + 3])) << 24);
    }
    return counts;
}

std::array<qint32, 4> readRecordCounts(DeviceCommands &commands)
{
    return recordCounts(commands.readBlock(ArchiveConfig::Command, ArchiveConfig::Subcode));
}

QString firstQuestion(int block)
{
    // The text carries a printf-style %d, replaced by hand because QString::arg only fills
    // %1-style markers.
    return text("AMazatArchiv", "SmazatBlok").replace(QLatin1String("%d"), QString::number(block));
}

QString secondQuestion() { return text("AMazatArchiv", "SkutecneDataNepotrebujete"); }

QString progressCaption(int block)
{
    return text("AParam", "MazuProBlok") + u' ' + QString::number(block);
}

QString buttonCaption(int block)
{
    return text("AMazatArchiv", "BSmazatBlok") + QStringLiteral("  ") + QString::number(block);
}

QString windowCaption() { return text("AMazatArchiv", "CaptionServis"); }

namespace {

// Passes the erase's progress on to the window and ends a poll that does not end by itself.
class EraseGuard final : public ProgressSink {
public:
    EraseGuard(ProgressSink *window, qint32 total)
        : window_(window), maxValue_(2 * qint64(qMax(total, 0)) + 256), maxPolls_(4 * qint64(qMax(total, 0)) + 4096)
    {
    }
    void progressStart(qint32 start, qint32 length) override
    {
        if (window_)
            window_->progressStart(start, length);
    }
    void progressUpdate(qint32 value) override
    {
        ++polls_;
        // The value is compared as unsigned, so a negative progress value counts as very large and
        // trips the guard at once.
        if (qint64(quint32(value)) > maxValue_ || polls_ > maxPolls_)
            runaway_ = true;
        if (window_)
            window_->progressUpdate(value);
    }
    void progressFinish() override
    {
        if (window_)
            window_->progressFinish();
    }
    // A runaway answers true just like a user cancel; eraseBlock tells the two apart afterwards
    // through runaway().
    bool cancelRequested() override { return runaway_ || (window_ && window_->cancelRequested()); }
    bool runaway() const { return runaway_; }
    qint64 polls() const { return polls_; }

private:
    ProgressSink *window_;
    qint64 maxValue_;
    qint64 maxPolls_;
    qint64 polls_ = 0;
    bool runaway_ = false;
};

} // namespace

void eraseBlock(DeviceCommands &commands, int block, qint32 recordCount, ProgressSink *window)
{
    EraseGuard guard(window, recordCount);
    // The guard lives in this stack frame, so every path out restores the caller's sink before the
    // guard is destroyed.
    commands.setProgressSink(&guard);
    try {
        // Block k's erase command is the block-1 command plus k − 1, so blocks 1 to 4 use four
        // consecutive commands; the record count goes along with it.
        commands.runCommand(quint8(XArchiveBlock1 + block - 1), recordCount);
    } catch (const TransferCancelled &) {
        commands.setProgressSink(window);
        if (guard.runaway())
            throw LinkError(registeredText(QStringLiteral("AMazatArchiv"), QStringLiteral("MazaniNekonci"))
                                .arg(block)
                                .arg(guard.polls()));
        // A cancel by the user is rethrown unchanged.
        throw;
    } catch (...) {
        commands.setProgressSink(window);
        throw;
    }
    commands.setProgressSink(window);
}

bool eraseInteractive(Prompter &prompter, DeviceCommands &commands, int block, qint32 recordCount,
                      ProgressSink *window, const std::function<void(const QString &)> &setCaption)
{
    if (prompter.ask(Prompter::Icon::Warning, firstQuestion(block), Prompter::Buttons::YesNo) != Prompter::Answer::Yes)
        return false;
    // Put so that the quick Yes of a user who clicks through keeps the records.
    if (prompter.ask(Prompter::Icon::Question, secondQuestion(), Prompter::Buttons::YesNo) != Prompter::Answer::No)
        return false;
    if (setCaption)
        setCaption(progressCaption(block));
    eraseBlock(commands, block, recordCount, window);
    return true;
}

} // namespace elvor::ArchiveErase
