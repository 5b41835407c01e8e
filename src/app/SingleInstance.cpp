#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace elvor {

namespace {
// How long a later start waits for the running copy to take its message. Both calls block
// until done or until this much time has passed; nothing is polled.
constexpr int kNotifyTimeoutMs = 1000;
} // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent) : QObject(parent), key_(key) {}

SingleInstance::~SingleInstance()
{
    if (server_)
        server_->close();
    if (lock_)
        lock_->unlock();
}

QString SingleInstance::keyFor(const QString &settingsFolder)
{
    const QByteArray hash = QCryptographicHash::hash(QDir::cleanPath(settingsFolder).toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("QVS82002-") + QString::fromLatin1(hash.toHex().left(16));
}

bool SingleInstance::acquire()
{
    if (server_)
        return true;
    auto lock = std::make_unique<QLockFile>(QDir::temp().filePath(key_ + QStringLiteral(".lock")));
    // The lock stays valid however long the program runs; only a lock whose process has gone
    // counts as stale.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        notifyRunningCopy();
        return false;
    }
    lock_ = std::move(lock);
    // A socket file left by a crashed copy would make listen() fail; the lock says nobody
    // else serves it now.
    QLocalServer::removeServer(key_);
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // Should listening fail, a later start cannot bring this copy forward, but the lock still
    // keeps it the only one.
    server->listen(key_);
    connect(server, &QLocalServer::newConnection, this, [this, server] {
        while (QLocalSocket *s = server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            s->disconnectFromServer();
        }
        Q_EMIT activationRequested();
    });
    server_ = server;
    return true;
}

void SingleInstance::notifyRunningCopy()
{
    QLocalSocket socket;
    socket.connectToServer(key_);
    if (!socket.waitForConnected(kNotifyTimeoutMs))
        return;
    socket.write("show\n");
    socket.waitForBytesWritten(kNotifyTimeoutMs);
    socket.disconnectFromServer();
}

} // namespace elvor
