#pragma once

#include <QString>

// Path of a file in tests/fixtures.
inline QString fixturePath(const QString& name)
{
    return QStringLiteral(KIVO_FIXTURES_DIR "/") + name;
}
