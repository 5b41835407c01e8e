#include "ui/DialogTexts.h"

#include "base/Prompter.h"
#include "base/TextRegistry.h"
#include "base/Texts.h"
#include "base/Errors.h"

namespace elvor {

QString registeredText(const char *section, const char *key)
{
    const QString s = QString::fromLatin1(section);
    const QString k = QString::fromLatin1(key);
    return langText(s, k, TextRegistry::instance().czechDefault(s, k));
}

void showError(const ElvorError &error)
{
    prompter().message(Prompter::Icon::Error, error.message());
}

} // namespace elvor
