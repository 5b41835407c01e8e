#pragma once

#include <QAnyStringView>
#include <QHash>
#include <QString>

#include <utility>

class QLabel;
class QObject;
class QPushButton;
class QWidget;

namespace elvor {

// Builds the controls of one window. A control is created with its object name, which is also its
// key in the window's language section (or the key `keys` gives for a name that is not one), and
// at once gets the caption and hint that applyWindowTexts would give it: the language file's text,
// else the Czech default registered with the key, else what the control was constructed with.
// The window still runs applyTexts() once it is built, for the texts of controls made otherwise.
// A window that sets each text itself and never applies its section by name builds with
// Lookup::NamesOnly: its controls are only named, so that a language file changes nothing else.
//
//     const WindowBuilder ui(QStringLiteral("SetPC"));
//     ui.nameWindow(this, "TFSetPC");
//     auto *group = ui.named<QGroupBox>("RS485_GB", this);
//     address_ = ui.named<QSpinBox>("SEAdrELVOR", group);
//     grid->addWidget(ui.label("LAdresa", group), 0, 0);
class WindowBuilder {
public:
    enum class Lookup { Texts, NamesOnly };

    explicit WindowBuilder(QString section, QHash<QString, QString> keys = {}, Lookup lookup = Lookup::Texts)
        : section_(std::move(section)), keys_(std::move(keys)), lookup_(lookup) {}

    const QString &section() const { return section_; }

    // The text in force for a registered key of the section.
    QString text(QAnyStringView key) const;

    // Names the window and gives it the section's `Caption` (the window keeps `title` where the
    // section has none registered).
    void nameWindow(QWidget *window, QAnyStringView name, const QString &title = QString()) const;

    // new T(args...), named and given its texts.
    template <typename T, typename... Args>
    T *named(QAnyStringView name, Args &&...args) const
    {
        T *control = new T(std::forward<Args>(args)...);
        nameControl(control, name);
        return control;
    }

    QLabel *label(QAnyStringView name, QWidget *parent) const;

    // The close button of a dialog: `Common`/Close and its hint, unless the section has the
    // button's own key.
    QPushButton *closeButton(QAnyStringView name, QWidget *parent) const;

    // applyWindowTexts with the section and keys of this builder.
    void applyTexts(QWidget *window) const;

private:
    void nameControl(QObject *control, QAnyStringView name) const;

    QString section_;
    QHash<QString, QString> keys_;
    Lookup lookup_;
};

} // namespace elvor
