#pragma once

// Small helpers to drive the real windows as a user would, shared by the reliability tests.
#include "ConfigList.h"
#include "TypeText.h"
#include "gui/config/frmConfig.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace drive {

inline QStringList listed(QWidget* w)
{
    return configlist::names(w);
}

// Selects the configuration in the main window's list by clicking it.
inline bool select(QWidget* w, const QString& name)
{
    const QModelIndex found = configlist::indexOf(w, name);
    if (!found.isValid())
        return false;
    QListView* list = configlist::of(w);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(found).center());
    return list->selectionModel()->isSelected(found);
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
    typeText(f, text);
    return f->text() == text;
}

inline QString text(QWidget* w, const char* field)
{
    auto* f = w->findChild<QLineEdit*>(QLatin1String(field));
    return f ? f->text() : QStringLiteral("<no field %1>").arg(QLatin1String(field));
}

} // namespace drive
