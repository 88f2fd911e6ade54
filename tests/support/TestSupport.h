#pragma once

#include <QString>
#include <QTemporaryDir>

class CacheUtils;

// Shared helpers of the tests.
namespace TestSupport {
// Opens a fresh settings store in a temporary folder for this test process and answers it.
CacheUtils *freshStore(QTemporaryDir &dir);
// Path of a fixture under tests/data.
QString fixture(const QString &relative);
// Loads the application's QML module into engines (import path).
void prepareQml();
} // namespace TestSupport
