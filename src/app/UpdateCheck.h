#pragma once

#include "app/ProgramVersion.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace elvor {

class Prompter;

// The version file on the web server: the download address, ";", the version as four numbers
// separated by ".", ";" ("https://host/path/QVS82002.exe;2.1.0.17;"). Line ends at its end are
// ignored.
struct VersionFile {
    QString downloadAddress;
    ProgramVersion version;

    // An empty text (after its line ends) gives no file: the check ends silently. A text without
    // the two fields, or a version that is not four numbers, throws InputError with the number
    // conversion text.
    static std::optional<VersionFile> parse(const QString &text);
    // The file name offered in the save dialog: the last part of the address's path. A name
    // that could leave the chosen folder or is empty gives "QVS82002-update".
    QString fileName() const;
};

// One HTTP GET, waited for in a local event loop (the window stays painted). No error is
// thrown: the outcome says what happened.
struct HttpResult {
    int status = 0;           // the HTTP status code, 0 when no answer arrived
    QByteArray body;
    QString error;            // the network error's text when no answer arrived
    bool tooLarge = false;    // the answer was longer than allowed: aborted, body empty
    bool ok() const { return status == 200 && error.isEmpty() && !tooLarge; }
};
// `timeoutMs`: the request is given up when no data moves for that long. `maxBytes`: an answer
// that announces or delivers more is aborted as soon as that shows, so a wrong or hostile server
// cannot fill the memory.
HttpResult httpGet(const QUrl &url, int timeoutMs, qint64 maxBytes);

// The update check of the about box: reads the version file, compares its version with the
// program's, asks whether to download a newer one and saves the download (atomically) where the
// user chooses. The download is only saved: it is never opened, run or made executable. An
// answer longer than its limit is aborted, reported, and nothing is saved.
class UpdateCheck {
public:
    enum class Outcome {
        NotConfigured,   // no version file address in the settings
        Failed,          // a network, server or file error was shown
        NoVersion,       // the version file was empty
        UpToDate,        // "Používáte aktuální verzi programu" was shown
        Declined,        // a newer version was offered and not taken (or no file chosen)
        Downloaded,      // "Aktualizace byla úspěšně stažena" was shown
    };

    // The largest program file the check downloads; the version file is a line of text and
    // may have at most VersionFileLimit bytes.
    static constexpr qint64 DefaultDownloadLimit = 64 * 1024 * 1024;
    static constexpr qint64 VersionFileLimit = 64 * 1024;

    UpdateCheck(QString versionFileAddress, ProgramVersion current, QString documentsFolder,
                int timeoutMs = 30000, qint64 downloadLimit = DefaultDownloadLimit)
        : versionFileAddress_(std::move(versionFileAddress)), current_(current),
          documentsFolder_(std::move(documentsFolder)), timeoutMs_(timeoutMs), downloadLimit_(downloadLimit) {}

    // Every message and question goes through the prompter.
    Outcome run(Prompter &prompter);
    // The path the last download was saved to.
    QString savedPath() const { return savedPath_; }

    // Texts of the about box's language section.
    static QString text(const char *key);

private:
    QString versionFileAddress_;
    ProgramVersion current_;
    QString documentsFolder_;
    int timeoutMs_;
    qint64 downloadLimit_;
    QString savedPath_;
};

} // namespace elvor
