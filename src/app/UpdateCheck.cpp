/*
 * Checks a web server for a newer program version and downloads it on request. run() fetches the
 * version file with httpGet, parses it with VersionFile::parse and compares its version with the
 * current one. It then asks the user through the Prompter, resolves the download address against
 * the version file's URL, asks for a save path, and only then downloads and writes through
 * QSaveFile. Each failing step shows one message and returns its Outcome, so no later step runs.
 * httpGet caps every answer at a byte limit while it arrives.
 */
#include "app/UpdateCheck.h"

#include "base/Prompter.h"
#include "base/ResourceConsts.h"
#include "base/TextRegistry.h"
#include "base/Texts.h"
#include "base/Errors.h"
#include "model/ConversionErrors.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <memory>

namespace elvor {

namespace {

// Registers the about box's texts with their Czech defaults; UpdateCheck::text() looks them up by
// key in the "About" section.
const TextRegistration kTexts{
    {"About", "ZjistenaNovaVerze", "Byla zjištěna novější verze programu %s. Chcete ji nyní stáhnout? "},
    {"About", "PouzivatePosledniVerzi", "Používáte aktuální verzi programu"},
    {"About", "UspesneStazena", "Aktualizace byla úspěšně stažena"},
    {"About", "GetFailed", "Chyba při přístupu na server"},
    {"About", "UlozitJako", "Uložit jako"},
    {"About", "StrAdresaNenastavena",
     "Adresa souboru s verzí programu není nastavena (soubor nastavení, sekce [url], klíč VerzeUpDateSSL)."},
    {"About", "StrNeplatnaAdresa", "Neplatná adresa: %s"},
    {"About", "StrChybnySoubor", "Soubor s verzí programu na serveru má chybný obsah."},
    {"About", "StrPrilisVelky", "soubor je větší než %s, stahování bylo přerušeno a nic nebylo uloženo"},
};

const QLatin1String kFallbackFileName("QVS82002-update");

// Only http and https addresses with a host pass; a bare path or a file: URL is refused.
bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// An address as it may be shown: without a user name or password it may carry.
QString shownAddress(const QUrl &url)
{
    return url.toDisplayString(QUrl::RemoveUserInfo);
}

// "64 MiB", "64 KiB" or "1000 B".
QString sizeText(qint64 bytes)
{
    constexpr qint64 KiB = 1024;
    constexpr qint64 MiB = 1024 * KiB;
    // The largest unit that divides exactly is chosen: 67108864 gives "64 MiB", 65536 gives "64
    // KiB", and 1000 stays "1000 B".
    if (bytes >= MiB && bytes % MiB == 0)
        return QString::number(bytes / MiB) + QStringLiteral(" MiB");
    if (bytes >= KiB && bytes % KiB == 0)
        return QString::number(bytes / KiB) + QStringLiteral(" KiB");
    return QString::number(bytes) + QStringLiteral(" B");
}

QString failureDetail(const QUrl &url, const HttpResult &r, qint64 limit)
{
    QString detail = shownAddress(url) + QStringLiteral(": ");
    // The size limit comes first, then an HTTP status, then the network error text.
    if (r.tooLarge)
        detail += formatText(UpdateCheck::text("StrPrilisVelky"),
                             {sizeText(limit)});
    else if (r.status != 0)
        detail += QStringLiteral("HTTP ") + QString::number(r.status);
    else
        detail += r.error;
    return detail;
}

} // namespace

std::optional<VersionFile> VersionFile::parse(const QString &raw)
{
    QString text = raw;
    // Only trailing line ends are cut here; spaces around each field are trimmed later.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    if (text.isEmpty())
        return std::nullopt;
    const qsizetype first = text.indexOf(QLatin1Char(';'));
    const QString address = first < 0 ? text.trimmed() : text.left(first).trimmed();
    QString versionText;
    if (first >= 0) {
        const qsizetype second = text.indexOf(QLatin1Char(';'), first + 1);
        versionText = second < 0 ? text.mid(first + 1) : text.mid(first + 1, second - first - 1);
    }
    // The version is checked before the address, so a text wrong in both reports the version.
    const auto version = ProgramVersion::parse(versionText);
    if (!version)
        throw invalidIntegerError(versionText.trimmed());
    if (address.isEmpty())
        throw InputError(formatText(UpdateCheck::text("StrNeplatnaAdresa"), {address}));
    return VersionFile{address, *version};
}

QString VersionFile::fileName() const
{
    QString name = QUrl(downloadAddress).fileName();
    // A server's name must not choose another folder: keep what follows any separator.
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    name = name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1).trimmed();
    // Example: a last segment "a\b.exe" leaves "b.exe"; ".", ".." or nothing left gives
    // kFallbackFileName.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return kFallbackFileName;
    return name;
}

HttpResult httpGet(const QUrl &url, int timeoutMs, qint64 maxBytes)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    // Redirects are followed except those that would go from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    HttpResult r;
    // The body is taken as it arrives, so the reply never holds more than the limit: an answer
    // that announces a larger size is stopped at its headers, one without a size (or with a
    // false one) as soon as it passes the limit.
    const auto take = [&] {
        // After an abort, later calls add nothing, so the cleared body stays empty.
        if (r.tooLarge)
            return;
        r.body += reply->readAll();
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        // Example with maxBytes 65536: a Content-Length of 70000 trips at the headers; without
        // one, the chunk that takes the body past 65536 trips it.
        if (r.body.size() > maxBytes || (announced.isValid() && announced.toLongLong() > maxBytes)) {
            r.tooLarge = true;
            r.body.clear();
            reply->abort();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, take);
    QObject::connect(reply.get(), &QNetworkReply::readyRead, take);
    // A reply already finished needs no loop; while the loop runs, user input waits, but painting
    // and network events go on.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // Collects data that arrived after the last readyRead.
    take();
    // Drops the lambda's connections before the reply is destroyed, because the lambda refers to
    // locals of this function.
    reply->disconnect();
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An HTTP error status is kept only as status; error text is recorded only when no answer
    // came, and an abort for size leaves it empty.
    if (reply->error() != QNetworkReply::NoError && r.status == 0 && !r.tooLarge)
        r.error = reply->errorString();
    return r;
}

QString UpdateCheck::text(const char *key)
{
    return registeredText(QStringLiteral("About"), QLatin1String(key));
}

UpdateCheck::Outcome UpdateCheck::run(Prompter &prompter)
{
    using Icon = Prompter::Icon;
    const QString getFailed = text("GetFailed");

    const QString address = versionFileAddress_.trimmed();
    if (address.isEmpty()) {
        prompter.message(Icon::Warning, text("StrAdresaNenastavena"));
        return Outcome::NotConfigured;
    }
    const QUrl versionUrl(address);
    if (!isWebAddress(versionUrl)) {
        prompter.message(Icon::Error, formatText(text("StrNeplatnaAdresa"), {shownAddress(versionUrl)}));
        return Outcome::Failed;
    }

    const HttpResult answer = httpGet(versionUrl, timeoutMs_, VersionFileLimit);
    if (!answer.ok()) {
        prompter.message(Icon::Error,
                         getFailed + QLatin1Char('\n') + failureDetail(versionUrl, answer, VersionFileLimit));
        return Outcome::Failed;
    }

    std::optional<VersionFile> file;
    try {
        file = VersionFile::parse(QString::fromUtf8(answer.body));
    } catch (const InputError &e) {
        prompter.message(Icon::Error, text("StrChybnySoubor") + QLatin1Char('\n') + e.message());
        return Outcome::Failed;
    }
    // An empty version file ends the check without any message.
    if (!file)
        return Outcome::NoVersion;
    // Only a strictly newer version is offered; an equal or older one counts as up to date.
    if (!(file->version > current_)) {
        prompter.message(Icon::Information, text("PouzivatePosledniVerzi"));
        return Outcome::UpToDate;
    }

    // The question shows the address as written in the file, before it is resolved.
    const QString question = formatText(text("ZjistenaNovaVerze"), {file->downloadAddress});
    if (prompter.ask(Icon::Question, question, Prompter::Buttons::YesNo) != Prompter::Answer::Yes)
        return Outcome::Declined;

    // A relative address in the version file is taken from the version file's folder.
    const QUrl downloadUrl = versionUrl.resolved(QUrl(file->downloadAddress));
    if (!isWebAddress(downloadUrl)) {
        prompter.message(Icon::Error, formatText(text("StrNeplatnaAdresa"), {shownAddress(downloadUrl)}));
        return Outcome::Failed;
    }
    // The save dialog comes before the download, so a cancelled choice costs no transfer; the
    // suggested path joins documentsFolder_ and fileName() directly.
    const QString path = prompter.saveFileName(text("UlozitJako"), documentsFolder_ + file->fileName(),
                                               platformText("rs_SDefaultFilter"));
    if (path.isEmpty())
        return Outcome::Declined;

    const HttpResult download = httpGet(downloadUrl, timeoutMs_, downloadLimit_);
    if (!download.ok()) {
        prompter.message(Icon::Error,
                         getFailed + QLatin1Char('\n') + failureDetail(downloadUrl, download, downloadLimit_));
        return Outcome::Failed;
    }
    // All or nothing: an interrupted write never leaves half a program file under that name.
    QSaveFile out(path);
    // The target is replaced only by commit(); a failure before that leaves it untouched.
    if (!out.open(QIODevice::WriteOnly) || out.write(download.body) != download.body.size() || !out.commit()) {
        prompter.message(Icon::Error,
                         formatText(platformText("rs_SFCreateError"), {path}) + QLatin1Char('\n') + out.errorString());
        return Outcome::Failed;
    }
    // savedPath_ changes only after a successful write.
    savedPath_ = path;
    prompter.message(Icon::Information, text("UspesneStazena"));
    return Outcome::Downloaded;
}

} // namespace elvor
