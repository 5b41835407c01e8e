#pragma once

#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>

namespace elvor {

// The fixed colours of the main window's panels (link state, collection indicator, load strip,
// data-written flash).
namespace PanelColour {
inline const QColor Olive{0x80, 0x80, 0x00};
inline const QColor Lime{0x00, 0xFF, 0x00};
inline const QColor Red{0xFF, 0x00, 0x00};
inline const QColor Yellow{0xFF, 0xFF, 0x00};
inline const QColor Aqua{0x00, 0xFF, 0xFF};
inline const QColor Silver{0xC0, 0xC0, 0xC0};
// The plain colour of buttons and panels in the current style.
inline QColor buttonFace() { return QApplication::palette().color(QPalette::Button); }
} // namespace PanelColour

// A sunken text panel of a strip or of the status line; it can be clicked like a button.
class StatusPanel : public QLabel {
    Q_OBJECT

public:
    explicit StatusPanel(const QString &objectName, QWidget *parent = nullptr) : QLabel(parent)
    {
        setObjectName(objectName);
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setAutoFillBackground(true);
        setMargin(2);
        setColour(PanelColour::buttonFace());
    }

    void setColour(const QColor &colour)
    {
        QPalette p = palette();
        p.setColor(QPalette::Window, colour);
        setPalette(p);
    }
    QColor colour() const { return palette().color(QPalette::Window); }

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            Q_EMIT clicked();
        QLabel::mouseReleaseEvent(event);
    }
};

} // namespace elvor
