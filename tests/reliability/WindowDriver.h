#pragma once

// Small helpers to drive the real windows as a user would, shared by the reliability tests.
#include "config/frmConfig.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace drive {

inline QStringList listed(QWidget* w)
{
    auto* list = w->findChild<QListWidget*>(QStringLiteral("classlist"));
    QStringList out;
    for (int i = 0; list && i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Selects the configuration in the main window's list by clicking it.
inline bool select(QWidget* w, const QString& name)
{
    auto* list = w->findChild<QListWidget*>(QStringLiteral("classlist"));
    const QList<QListWidgetItem*> found = list->findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(found.first()).center());
    return found.first()->isSelected();
}

template <typename Button = QPushButton> inline bool click(QWidget* w, const char* name)
{
    auto* b = w->findChild<Button*>(QLatin1String(name));
    if (!b)
        return false;
    QTest::mouseClick(b, Qt::LeftButton);
    return true;
}

// The data control's navigator buttons inside a window.
inline bool next(QWidget* w)
{
    return click<QToolButton>(w, "btnNext");
}
inline bool previous(QWidget* w)
{
    return click<QToolButton>(w, "btnPrevious");
}

inline bool trigger(QWidget* w, const char* action)
{
    auto* a = w->findChild<QAction*>(QLatin1String(action));
    if (!a)
        return false;
    a->trigger();
    return true;
}

// Replaces the text of a field as typing would.
inline bool type(QWidget* w, const char* field, const QString& text)
{
    auto* f = w->findChild<QLineEdit*>(QLatin1String(field));
    if (!f)
        return false;
    f->selectAll();
    f->del();
    QTest::keyClicks(f, text);
    return f->text() == text;
}

inline QString text(QWidget* w, const char* field)
{
    auto* f = w->findChild<QLineEdit*>(QLatin1String(field));
    return f ? f->text() : QStringLiteral("<no field %1>").arg(QLatin1String(field));
}

} // namespace drive
