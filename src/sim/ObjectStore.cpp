/*
 * Holds a virtual device's objects in a map keyed by command code and Subcode, with lookup, plain
 * setters and text encoding built on top. define() creates or returns an entry, and every setter
 * goes through it. Setting bytes or a text therefore keeps an object's handlers and flags.
 */
#include "sim/ObjectStore.h"

#include "base/CodePage.h"

namespace elvor::sim {

QString profileName(Profile profile)
{
    return profile == Profile::Elvor20 ? QStringLiteral("elvor20") : QStringLiteral("elvor29");
}

std::optional<Profile> profileFromName(const QString &name)
{
    // Surrounding spaces and case are ignored, so " Elvor20 " gives Elvor20; any other text gives
    // no profile.
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("elvor29"))
        return Profile::Elvor29;
    if (n == QLatin1String("elvor20"))
        return Profile::Elvor20;
    return std::nullopt;
}

SimObject &ObjectStore::define(quint8 code, quint32 subcode)
{
    return objects_[{code, subcode}];
}

SimObject *ObjectStore::find(quint8 code, quint32 subcode)
{
    return const_cast<SimObject *>(std::as_const(*this).find(code, subcode));
}

const SimObject *ObjectStore::find(quint8 code, quint32 subcode) const
{
    auto it = objects_.find({code, subcode});
    if (it != objects_.end())
        return &it->second;
    // As a fallback, Subcode 0x30000005 finds an object at 0x30000000 only when that object has
    // itemRange set.
    it = objects_.find({code, subcode & 0xFF000000u});
    if (it != objects_.end() && it->second.itemRange)
        return &it->second;
    return nullptr;
}

const SimObject *ObjectStore::findExact(quint8 code, quint32 subcode) const
{
    auto it = objects_.find({code, subcode});
    return it != objects_.end() ? &it->second : nullptr;
}

void ObjectStore::setBytes(quint8 code, quint32 subcode, const QByteArray &bytes, bool writable)
{
    SimObject &o = define(code, subcode);
    o.bytes = bytes;
    o.writable = writable;
}

void ObjectStore::setText(quint8 code, quint32 subcode, const QStringList &lines)
{
    define(code, subcode).bytes = encodeText(lines.join(QStringLiteral("\r\n")));
}

void ObjectStore::setNotPresent(quint8 code, quint32 subcode, quint8 returnCode)
{
    define(code, subcode).notPresent = returnCode;
}

QByteArray ObjectStore::bytes(quint8 code, quint32 subcode) const
{
    const SimObject *o = find(code, subcode);
    if (!o)
        return {};
    if (o->read) {
        // Only the Subcode is filled in, so the handler sees no parameters and no stream bit.
        ReadArgs args;
        args.subcode = subcode;
        return o->read(args);
    }
    return o->bytes;
}

QByteArray ObjectStore::encodeText(const QString &text) const
{
    return encodeCodePage(text, codePage_);
}

} // namespace elvor::sim
