#include "model/Bytes.h"

#include "base/TextRegistry.h"

#include "base/Texts.h"
#include "base/Errors.h"

#include <limits>

namespace elvor {

namespace {

const TextRegistration kMessageTexts{
    {"LangStr", "ZaznamPrilisKratky", "Záznam zařízení je příliš krátký: %1 B, potřeba %2 B."},
};

} // namespace

void requireBytes(const QByteArray &record, qsizetype offset, qsizetype size)
{
    // Written so that no sum can overflow, whatever a caller computed as offset.
    if (offset >= 0 && size >= 0 && offset <= record.size() && size <= record.size() - offset)
        return;
    // An offset so large that the end cannot be counted is shown as -1, like a negative one.
    const bool countable = offset >= 0 && size >= 0 && offset <= std::numeric_limits<qsizetype>::max() - size;
    const qsizetype needed = countable ? offset + size : -1;
    throw InputError(registeredText(QStringLiteral("LangStr"), QStringLiteral("ZaznamPrilisKratky"))
                         .arg(record.size())
                         .arg(needed));
}

} // namespace elvor
