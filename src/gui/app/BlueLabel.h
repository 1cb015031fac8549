#pragma once

#include <QLabel>

namespace gui {

// A label in the window's blue: the palette's own (its link colour), made lighter or darker
// where it would not stand out from the window behind it, so it stays blue and readable on a
// light palette and a dark one, and follows a change of the palette.
class BlueLabel : public QLabel
{
    Q_OBJECT
public:
    explicit BlueLabel(const QString& text, QWidget* parent = nullptr);
    explicit BlueLabel(QWidget* parent = nullptr) : BlueLabel(QString(), parent) {}

    // The blue of that palette for text on its window colour.
    static QColor readableBlue(const QPalette& palette);
    // The contrast ratio of two colours (1 to 21), as accessibility guidelines measure it.
    static double contrast(const QColor& a, const QColor& b);

protected:
    void changeEvent(QEvent* event) override;

private:
    void takePalette();
    bool m_taking = false;
};

} // namespace gui
