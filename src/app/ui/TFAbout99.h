#pragma once

#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;
class QPushButton;

namespace elvor {

struct Settings;

// "O Programu": the program's name and version, its language and help file, the maker's home
// page (a double click opens it) and the update check.
class TFAbout99 : public QDialog {
    Q_OBJECT

public:
    explicit TFAbout99(Settings &settings, QWidget *parent = nullptr);

    // Opens an address with the system's handler (QDesktopServices); tests replace it.
    void setUrlOpener(std::function<bool(const QUrl &)> opener) { openUrl_ = std::move(opener); }
    // Where the update check offers to save a download (the documents folder by default).
    void setDownloadFolder(const QString &folder) { downloadFolder_ = folder; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateClick();

    Settings &settings_;
    QLabel *homePage_;
    QPushButton *update_;
    QString downloadFolder_;
    std::function<bool(const QUrl &)> openUrl_;
};

} // namespace elvor
