/*
 * Measures and empties the application's temporary directory for the screen that shows the cache
 * size. onReady and clearCache both end in loadCache, which walks the directory recursively, turns
 * the byte total into a short text with a unit and stores it in cacheSize; the signal fires only
 * when that text changes. The two virtual platform answers gate both paths: when measuresCache is
 * false, nothing is measured and nothing is deleted.
 */
#include "core/UserCacheManageController.h"

#include "core/PlatformUtils.h"

#include <QDir>
#include <QFile>

#include <cmath>

UserCacheManageController::UserCacheManageController(QObject *parent)
    : CommonController(parent)
{}

void UserCacheManageController::onReady()
{
    CommonController::onReady();
    loadCache();
}

bool UserCacheManageController::measuresCache() const
{
    return PlatformUtils::isMobile();
}

QString UserCacheManageController::temporaryDirectory() const
{
    // On Android and iOS this is the application's own cache folder.
    return QDir::tempPath();
}

void UserCacheManageController::setCacheSize(const QString &size)
{
    if (m_cacheSize == size)
        return;
    m_cacheSize = size;
    Q_EMIT cacheSizeChanged();
}

void UserCacheManageController::loadCache()
{
    if (!measuresCache())
        return;
    // Worked example: 3,670,016 bytes divides by 1024 twice to 3.5 and renders as "3.50M".
    setCacheSize(_renderSize(_getTotalSizeOfFilesInDir(QFileInfo(temporaryDirectory()))));
}

void UserCacheManageController::clearCache()
{
    // On a desktop the temporary directory is the system's shared one, never ours to empty.
    if (!measuresCache())
        return;
    const QString dir = temporaryDirectory();
    if (dir.isEmpty())
        return;
    // The entries go, the directory itself stays: later downloads and pictures are written there.
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &e : entries)
        _delDir(e);
    // The directory is measured again after deleting, so entries that could not be removed still
    // count in the shown size.
    loadCache();
}

double UserCacheManageController::_getTotalSizeOfFilesInDir(const QFileInfo &entry)
{
    // A link counts 0 even when it points at a large file or directory, which also keeps a link
    // loop from recursing without end.
    if (entry.isSymLink())
        return 0;
    if (entry.isFile())
        return double(entry.size());
    if (!entry.isDir())
        return 0;
    QDir dir(entry.absoluteFilePath());
    if (!dir.isReadable())
        return 0;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    double total = 0;
    for (const QFileInfo &e : entries)
        total += _getTotalSizeOfFilesInDir(e);
    return total;
}

void UserCacheManageController::_delDir(const QFileInfo &entry)
{
    if (entry.isDir() && !entry.isSymLink()) {
        const QFileInfoList entries =
            QDir(entry.absoluteFilePath())
                .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
        for (const QFileInfo &e : entries)
            _delDir(e);
        // Children go first because rmdir removes only an empty directory; if any child survives,
        // the directory stays too.
        QDir().rmdir(entry.absoluteFilePath());
        return;
    }
    QFile::remove(entry.absoluteFilePath());
}

QString UserCacheManageController::_renderSize(double bytes)
{
    static const char *const units[] = {"B", "K", "M", "G"};
    int unit = 0;
    // A size that could not be measured shows as nothing.
    double value = std::isfinite(bytes) && bytes > 0 ? bytes : 0;
    // The test is strictly greater than 1024, so exactly 1024 bytes stays "1024.00B"; G is the
    // last unit, so larger sizes are shown as large G figures.
    while (value > 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    const QString text = QString::number(value, 'f', 2);
    // Anything that rounds to 0.00 shows as "0M", including zero, negative and non-finite input.
    if (text == QLatin1String("0.00"))
        return QStringLiteral("0M");
    return text + QLatin1String(units[unit]);
}
