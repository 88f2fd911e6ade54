/*
 * Opens per-test settings stores in a temporary folder, resolves fixture paths under the
 * compile-time test data folder, and links the application's QML plugin statically.
 */
#include "TestSupport.h"

#include "core/CacheUtils.h"

#include <QDir>
#include <QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(VanduPlugin)

namespace TestSupport {

CacheUtils *freshStore(QTemporaryDir &dir)
{
    // The store file is settings.json inside the caller's temporary folder. The folder's lifetime
    // is the caller's, so the store's file lasts only as long as that QTemporaryDir.
    return CacheUtils::open(QDir(dir.path()).filePath(QStringLiteral("settings.json")));
}

QString fixture(const QString &relative)
{
    return QDir(QStringLiteral(VANDU_TEST_DATA)).filePath(relative);
}

void prepareQml() {}

} // namespace TestSupport
