#include "gui/app/BlueLabel.h"

#include <QEvent>

#include <cmath>

namespace gui {

namespace {

double luminance(const QColor& c)
{
    auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Text of normal size needs this much to be read with ease.
constexpr double kReadable = 4.5;

} // namespace

BlueLabel::BlueLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    takePalette();
}

double BlueLabel::contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor BlueLabel::readableBlue(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    QColor blue = palette.color(QPalette::Link);
    // A palette whose link colour is no blue at all still gets a blue.
    if (blue.hslHue() < 180 || blue.hslHue() > 260 || blue.hslSaturation() < 60)
        blue = QColor(0, 0, 255);
    const bool darkWindow = luminance(window) < 0.18;
    // Lighter on a dark window, darker on a light one, in small steps, keeping the hue.
    for (int step = 0; step < 20 && contrast(blue, window) < kReadable; ++step) {
        const int h = blue.hslHue(), s = blue.hslSaturation(), l = blue.lightness();
        blue = QColor::fromHsl(h, s, darkWindow ? std::min(255, l + 12) : std::max(0, l - 12));
    }
    return blue;
}

void BlueLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_taking)
        takePalette();
}

void BlueLabel::takePalette()
{
    m_taking = true;
    QPalette p = palette();
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QPalette groupOf = p;
        groupOf.setCurrentColorGroup(g);
        p.setColor(g, QPalette::WindowText, readableBlue(groupOf));
    }
    setPalette(p);
    m_taking = false;
}

} // namespace gui
