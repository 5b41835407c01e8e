#pragma once

#include <QHash>
#include <QString>

#include <optional>

class QObject;
class QWidget;

namespace elvor {

// Applies a window's language section: `Caption` for the title, one key per control (its object
// name, or the key given in `keys` for controls whose key is a short form) for its caption, and
// the same key with the prefix "H" for its hint. Texts missing from the language file keep what
// the window was built with, which is the Czech default. A control whose key `keys` maps to an
// empty string shows a value (a version, an address), not a text of the language file.
//
// Each button, label, group box, menu and action that takes a caption this way is marked with
// the property LanguageKeyProperty ("Section/Key"), and the widget the texts were applied to
// with LanguageSectionProperty, so that what a window shows can be traced to its keys. A control
// built without a caption (empty or blank) shows values (a time, a count) and is not marked.
// The caption of a control that shows one: a button's or label's text, a group box's or menu's
// title, an action's text (a separator has none). Other objects have no caption.
std::optional<QString> controlCaption(const QObject *control);

void applyWindowTexts(QWidget *window, const QString &section, const QHash<QString, QString> &keys = {});

// Gives one control its caption and hint from the section as applyWindowTexts does, except that
// a text missing from the language file falls back to the Czech default registered with the key
// (where there is one) instead of what the control shows.
void applyControlTexts(QObject *control, const QString &section, const QString &key);

inline constexpr char LanguageKeyProperty[] = "languageKey";
inline constexpr char LanguageSectionProperty[] = "languageSection";

} // namespace elvor
