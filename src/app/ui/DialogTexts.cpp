/*
 * Looks up a language text with the registry's default as fallback, and shows an error's message
 * in an error box.
 */
#include "app/ui/DialogTexts.h"

#include "app/Prompter.h"
#include "app/TextRegistry.h"
#include "app/Texts.h"
#include "link/LinkError.h"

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
