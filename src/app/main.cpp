#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("QVS82002 - ELVOR 20"));
    window.setWindowTitle(QStringLiteral("QVS82002 - ELVOR 20"));
    window.resize(640, 400);
    window.show();
    return app.exec();
}
