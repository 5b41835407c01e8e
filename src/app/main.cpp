#include "app/TextRegistry.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    // Tools first: "--write-language-template FILE" writes every text and ends.
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (const auto status = elvor::runLanguageTemplateSwitch(args))
        return *status;

    QApplication app(argc, argv);
    QLabel window(QStringLiteral("QVS82002 - ELVOR 20"));
    window.setWindowTitle(QStringLiteral("QVS82002 - ELVOR 20"));
    window.resize(640, 400);
    window.show();
    return app.exec();
}
