#pragma once

#include <QHash>
#include <QString>

class QObject;
class QWidget;

namespace elvor {

// Applies a window's language section: `Caption` for the title, one key per control (its object
// name, or the key given in `keys` for controls whose key is a short form) for its caption, and
// the same key with the prefix "H" for its hint. Texts missing from the language file keep what
// the window was built with, which is the Czech default.
void applyWindowTexts(QWidget *window, const QString &section, const QHash<QString, QString> &keys = {});

// Gives one control its caption and hint from the section as applyWindowTexts does, except that
// a text missing from the language file falls back to the Czech default registered with the key
// (where there is one) instead of what the control shows.
void applyControlTexts(QObject *control, const QString &section, const QString &key);

} // namespace elvor
