#pragma once

#include <QString>
#include <QWidget>
#include <QtTest>

// Types text into a widget key by key, as a user does. A character beyond ASCII, which no key
// of the test's keyboard carries, comes as a key event with its text, as an input method
// sends it (QTest::keyClicks takes ASCII alone).
inline void typeText(QWidget* widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
            continue;
        }
        QString piece(c);
        if (c.isHighSurrogate() && i + 1 < text.size())
            piece += text[++i];
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, piece, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, piece, Qt::NoModifier);
    }
}
