/*
 * The about dialog lays out the program name, version, language, help file and home page in a
 * grid, with an update button and OK. Texts come from the About language section, and values such
 * as the version and the address are set directly. A double click on the home-page label reaches
 * eventFilter, which opens the address through openUrl_ only if it is http or https. The update
 * button runs UpdateCheck, which waits for its answer before returning.
 */
#include "app/ui/TFAbout99.h"

#include "base/Folders.h"
#include "base/Language.h"
#include "base/Prompter.h"
#include "app/ProgramVersion.h"
#include "base/Settings.h"
#include "base/TextRegistry.h"
#include "app/UpdateCheck.h"
#include "ui/WindowBuilder.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace elvor {

namespace {

// Keys of the About language section with their Czech defaults.
const TextRegistration kTexts{
    {"About", "Caption", "O Programu"},
    {"About", "Verze", "Verze:"},
    {"About", "language", "čeština"},
    {"About", "verzeLanguage", "default"},
    {"About", "BAktualizace", "Aktualizace"},
    {"About", "Preklad", "Google Translator"},
    {"About", "HPreklad", "Přeložil"},
    {"About", "LJazyk", "Jazyk:"},
    {"About", "LNapoveda", "Nápověda:"},
};

// The update button's key is the short form of its name; the version, program name, help file
// and address are values, not texts of the language file.
const WindowBuilder kUi(QStringLiteral("About"), {{QStringLiteral("BUpDate"), QStringLiteral("BAktualizace")},
                                                 {QStringLiteral("LVerzeCislo"), QString()},
                                                 {QStringLiteral("LNazev"), QString()},
                                                 {QStringLiteral("LHelpFile"), QString()},
                                                 {QStringLiteral("LHomePage"), QString()}});

} // namespace

// The defaults are the documents folder and QDesktopServices; setDownloadFolder and setUrlOpener
// replace them.
TFAbout99::TFAbout99(Settings &settings, QWidget *parent)
    : QDialog(parent), settings_(settings), downloadFolder_(DocumentsFolder()),
      openUrl_([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    kUi.nameWindow(this, "TFAbout99");

    // The name is bold and half again as large, e.g. 10 points become 15.
    auto *name = kUi.named<QLabel>("LNazev", QStringLiteral("QVS82002"), this);
    QFont big = name->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.5);
    name->setFont(big);
    auto *verze = kUi.label("Verze", this);
    auto *version = kUi.named<QLabel>("LVerzeCislo", programVersion().text(), this);
    auto *jazyk = kUi.label("LJazyk", this);
    auto *language = kUi.label("language", this);
    auto *languageVersion = kUi.label("verzeLanguage", this);
    auto *preklad = kUi.label("Preklad", this);
    auto *napoveda = kUi.label("LNapoveda", this);
    auto *help = kUi.named<QLabel>("LHelpFile", helpFileName(), this);
    homePage_ = kUi.named<QLabel>("LHomePage", settings_.url.HomePage, this);
    homePage_->setCursor(Qt::PointingHandCursor);
    QFont link = homePage_->font();
    link.setUnderline(true);
    homePage_->setFont(link);
    // Without the filter, a double click on the label would reach no handler.
    homePage_->installEventFilter(this);

    update_ = kUi.named<QPushButton>("BUpDate", this);
    update_->setAutoDefault(false);
    // The OK caption is the shared Common BOk text, not a key of this window.
    auto *ok = kUi.named<QPushButton>("BOk", registeredText(QStringLiteral("Common"), QStringLiteral("BOk")), this);
    ok->setDefault(true);

    auto *grid = new QGridLayout;
    grid->addWidget(name, 0, 0, 1, 3);
    grid->addWidget(verze, 1, 0);
    grid->addWidget(version, 1, 1, 1, 2);
    grid->addWidget(jazyk, 2, 0);
    grid->addWidget(language, 2, 1);
    grid->addWidget(languageVersion, 2, 2);
    grid->addWidget(preklad, 3, 1, 1, 2);
    grid->addWidget(napoveda, 4, 0);
    grid->addWidget(help, 4, 1, 1, 2);
    grid->addWidget(homePage_, 5, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(update_);
    buttons->addStretch();
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    kUi.applyTexts(this);

    connect(update_, &QPushButton::clicked, this, &TFAbout99::updateClick);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

bool TFAbout99::eventFilter(QObject *watched, QEvent *event)
{
    // Every double click on the label is consumed, whether or not the address was opened; all
    // other events go on to the base class.
    if (watched == homePage_ && event->type() == QEvent::MouseButtonDblClick) {
        // Only a web page: the system's handler would also start programs named by a path.
        const QUrl url(settings_.url.HomePage.trimmed());
        const QString scheme = url.scheme().toLower();
        if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
            openUrl_(url);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFAbout99::updateClick()
{
    // The check waits for the server in its own event loop: no second check meanwhile.
    update_->setEnabled(false);
    // The check uses the address from the settings, the running version and the chosen download
    // folder, and shows its questions through prompter().
    UpdateCheck check(settings_.url.VerzeUpDateSSL, programVersion(), downloadFolder_);
    check.run(prompter());
    update_->setEnabled(true);
}

} // namespace elvor
