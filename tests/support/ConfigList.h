#pragma once

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QListView>
#include <QString>
#include <QStringList>
#include <QWidget>

// The main window's list of configurations, as the tests read and drive it.
namespace configlist {

inline QListView* of(QWidget* mainWindow)
{
    return mainWindow->findChild<QListView*>(QStringLiteral("classlist"));
}

// The names in the order the list shows them.
inline QStringList names(QWidget* mainWindow)
{
    QStringList out;
    const QListView* list = of(mainWindow);
    const QAbstractItemModel* model = list ? list->model() : nullptr;
    for (int i = 0; model && i < model->rowCount(); ++i)
        out << model->index(i, 0).data().toString();
    return out;
}

// The row showing exactly this name; invalid when there is none.
inline QModelIndex indexOf(QWidget* mainWindow, const QString& name)
{
    const QListView* list = of(mainWindow);
    const QAbstractItemModel* model = list ? list->model() : nullptr;
    for (int i = 0; model && i < model->rowCount(); ++i)
        if (model->index(i, 0).data().toString() == name)
            return model->index(i, 0);
    return {};
}

inline bool hasSelection(QWidget* mainWindow)
{
    const QListView* list = of(mainWindow);
    return list && list->selectionModel()->hasSelection();
}

} // namespace configlist
