#pragma once

#include "transport/Transport.h"

#include <memory>

namespace elvor {

// Counts the bytes that cross the line in both directions, so that a benchmark can set its
// elapsed time against the wire time of exactly what was sent and received.
class CountingTransport final : public Transport {
public:
    explicit CountingTransport(std::unique_ptr<Transport> inner) : inner_(std::move(inner)) {}
    static inline qint64 bytes = 0;
    void open(const PortSettings &s) override { inner_->open(s); }
    void close() override { inner_->close(); }
    bool isOpen() const override { return inner_->isOpen(); }
    void purge() override { inner_->purge(); }
    void write(const QByteArray &b) override
    {
        bytes += b.size();
        inner_->write(b);
    }
    QByteArray read(qsizetype n, int t) override
    {
        QByteArray r = inner_->read(n, t);
        bytes += r.size();
        return r;
    }
    void setRts(bool on) override { inner_->setRts(on); }
    void setDtr(bool on) override { inner_->setDtr(on); }
    void idle(int ms) override { inner_->idle(ms); }

private:
    std::unique_ptr<Transport> inner_;
};

} // namespace elvor
