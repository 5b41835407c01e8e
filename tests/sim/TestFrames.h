#pragma once

// Requests built and answers taken apart the way the PC does it, written out here by hand so
// that the tests do not lean on the device's own frame code.

#include <QByteArray>
#include <QList>

namespace testframes {

inline QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(v >> (8 * i));
    return b;
}

inline quint32 u32At(const QByteArray &b, qsizetype at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | quint8(b.at(at + i));
    return v;
}

inline QByteArray shortFrame(quint8 c, quint8 a)
{
    QByteArray f;
    f.append(char(0x10)).append(char(c)).append(char(a)).append(char(quint8(c + a))).append(char(0x16));
    return f;
}

inline QByteArray longFrame(quint8 c, quint8 a, quint8 ci, const QByteArray &userData)
{
    const int l = int(userData.size()) + 3;
    QByteArray body;
    body.append(char(c | (l >> 8))).append(char(a)).append(char(ci)).append(userData);
    quint8 fcs = 0;
    for (char ch : body)
        fcs = quint8(fcs + quint8(ch));
    QByteArray f;
    f.append(char(0x68)).append(char(l & 0xFF)).append(char(l & 0xFF)).append(char(0x68));
    f.append(body).append(char(fcs)).append(char(0x16));
    return f;
}

inline QByteArray readRequest(quint8 a, quint8 code, quint32 subcode, const QList<qint32> &params = {})
{
    QByteArray data = le32(subcode);
    for (qint32 p : params)
        data.append(le32(quint32(p)));
    return longFrame(0x60, a, quint8(0xC0 + code), data);
}

inline QByteArray writeRequest(quint8 a, quint8 code, quint32 subcode, const QByteArray &data = {})
{
    return longFrame(0x40, a, quint8(0xC0 + code), le32(subcode) + data);
}

struct Answer {
    enum Kind { None, Ack, Long, Garbled } kind = None;
    quint8 c = 0;
    quint8 a = 0;
    quint8 ci = 0;
    quint32 continuation = 0;   // or the Subcode of an error reply
    QByteArray payload;
    int returnCode = -1;        // error replies
    QByteArray text;            // error replies, up to the zero byte
};

// Checks the whole frame: length bytes, both start bytes, checksum and stop byte.
inline Answer decode(const QByteArray &r)
{
    Answer ans;
    if (r.isEmpty())
        return ans;
    if (r.size() == 1 && quint8(r[0]) == 0xE5) {
        ans.kind = Answer::Ack;
        return ans;
    }
    ans.kind = Answer::Garbled;
    if (r.size() < 9 || quint8(r[0]) != 0x68 || quint8(r[3]) != 0x68 || r[1] != r[2])
        return ans;
    const int l = quint8(r[1]) + (quint8(r[4]) & 7) * 256;
    if (r.size() != l + 6 || quint8(r[r.size() - 1]) != 0x16)
        return ans;
    quint8 fcs = 0;
    for (int i = 4; i < 4 + l; ++i)
        fcs = quint8(fcs + quint8(r[i]));
    if (fcs != quint8(r[r.size() - 2]) || l < 7)
        return ans;
    ans.kind = Answer::Long;
    ans.c = quint8(r[4]);
    ans.a = quint8(r[5]);
    ans.ci = quint8(r[6]);
    ans.continuation = u32At(r, 7);
    const QByteArray rest = r.mid(11, l - 7);
    if (ans.ci == 0x70) {
        ans.returnCode = rest.isEmpty() ? -1 : quint8(rest[0]);
        ans.text = rest.mid(1);
        const qsizetype zero = ans.text.indexOf('\0');
        if (zero >= 0)
            ans.text.truncate(zero);
    } else {
        ans.payload = rest;
    }
    return ans;
}

} // namespace testframes
