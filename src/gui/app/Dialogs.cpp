#include "gui/app/Dialogs.h"

Dialogs::~Dialogs() = default;

QString Dialogs::programTitle()
{
    return QStringLiteral("KIVO1");
}
