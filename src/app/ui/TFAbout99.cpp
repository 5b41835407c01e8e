#include "app/ui/TFAbout99.h"

#include "base/Folders.h"
#include "base/Prompter.h"
#include "app/ProgramVersion.h"
#include "base/Settings.h"
#include "base/TextRegistry.h"
#include "base/Texts.h"
#include "app/UpdateCheck.h"
#include "ui/DialogTexts.h"
#include "ui/WindowTexts.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace elvor {

namespace {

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

QString t(const char *key)
{
    return registeredText("About", key);
}

QLabel *namedLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

TFAbout99::TFAbout99(Settings &settings, QWidget *parent)
    : QDialog(parent), settings_(settings), downloadFolder_(DocumentsFolder()),
      openUrl_([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("TFAbout99"));
    setWindowTitle(t("Caption"));

    auto *name = namedLabel(QStringLiteral("QVS82002"), "LNazev", this);
    QFont big = name->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.5);
    name->setFont(big);
    auto *verze = namedLabel(t("Verze"), "Verze", this);
    auto *version = namedLabel(programVersion().text(), "LVerzeCislo", this);
    auto *jazyk = namedLabel(t("LJazyk"), "LJazyk", this);
    auto *language = namedLabel(t("language"), "language", this);
    auto *languageVersion = namedLabel(t("verzeLanguage"), "verzeLanguage", this);
    auto *preklad = namedLabel(t("Preklad"), "Preklad", this);
    preklad->setToolTip(t("HPreklad"));
    auto *napoveda = namedLabel(t("LNapoveda"), "LNapoveda", this);
    auto *help = namedLabel(langText(QStringLiteral("LanguageHelp"), QStringLiteral("Help"), QStringLiteral("QVS82002.chm")),
                            "LHelpFile", this);
    homePage_ = namedLabel(settings_.url.HomePage, "LHomePage", this);
    homePage_->setCursor(Qt::PointingHandCursor);
    QFont link = homePage_->font();
    link.setUnderline(true);
    homePage_->setFont(link);
    homePage_->installEventFilter(this);

    update_ = new QPushButton(t("BAktualizace"), this);
    update_->setObjectName(QStringLiteral("BUpDate"));
    update_->setAutoDefault(false);
    auto *ok = new QPushButton(langText(QStringLiteral("Common"), QStringLiteral("BOk"), QStringLiteral("&Ok")), this);
    ok->setObjectName(QStringLiteral("BOk"));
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

    // The update button's key is the short form of its name; the version, program name, help
    // file and address are values, not texts of the language file.
    applyWindowTexts(this, QStringLiteral("About"), {{QStringLiteral("BUpDate"), QStringLiteral("BAktualizace")},
                                                     {QStringLiteral("LVerzeCislo"), QString()},
                                                     {QStringLiteral("LNazev"), QString()},
                                                     {QStringLiteral("LHelpFile"), QString()},
                                                     {QStringLiteral("LHomePage"), QString()}});

    connect(update_, &QPushButton::clicked, this, &TFAbout99::updateClick);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

bool TFAbout99::eventFilter(QObject *watched, QEvent *event)
{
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
    UpdateCheck check(settings_.url.VerzeUpDateSSL, programVersion(), downloadFolder_);
    check.run(prompter());
    update_->setEnabled(true);
}

} // namespace elvor
