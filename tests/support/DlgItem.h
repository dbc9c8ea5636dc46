#pragma once
// A window's control by its named id (SetDlgItemId gives it the id as its
// object name), as T; null when there is none of that type.
#include "platform/Resource.h"

#include <QObject>
#include <QString>

template <typename T> T* DlgItem(const QObject* window, int id)
{
    return window->findChild<T*>(QString::number(id));
}

template <typename T> T* DlgItem(const QObject& window, int id)
{
    return DlgItem<T>(&window, id);
}
