#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

namespace elvor {

// Only one copy of the program runs per user. The first start takes a lock file and listens on
// a local socket; a later start finds the lock taken, tells the running copy through the
// socket to come to the front, and ends. A lock left behind by a crashed copy is taken over
// (its process no longer runs).
//
// The key names both the lock file (in the temporary folder) and the local socket. keyFor()
// derives it from the program name and the user's settings folder, so two users of one
// machine, or runs with separate ELVOR_HOME folders, do not shut each other out.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString keyFor(const QString &settingsFolder);

    // True: this is the only running copy and it now answers later starts. False: another copy
    // runs and has been asked to show itself; this one should end.
    bool acquire();
    bool acquired() const { return server_ != nullptr; }
    QString key() const { return key_; }

Q_SIGNALS:
    // A later start asked the running copy to show itself.
    void activationRequested();

private:
    void notifyRunningCopy();

    QString key_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer *server_ = nullptr;
};

} // namespace elvor
