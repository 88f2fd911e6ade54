#pragma once

#include "core/CommonController.h"
#include "core/TestAccess.h"

#include <QFileInfo>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The cache manager of the settings and About screens: measures and empties the application's
// temporary directory. Only Android and iOS measure; elsewhere cacheSize keeps "0.0K".
class UserCacheManageController : public CommonController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the screen that shows the cache size")
    Q_PROPERTY(QString cacheSize READ cacheSize NOTIFY cacheSizeChanged)
public:
    explicit UserCacheManageController(QObject *parent = nullptr);

    QString cacheSize() const { return m_cacheSize; }

    void onReady() override;

    Q_INVOKABLE void loadCache();
    Q_INVOKABLE void clearCache();

Q_SIGNALS:
    void cacheSizeChanged();

protected:
    // The two platform answers, replaceable so that the measuring path runs on any system.
    virtual bool measuresCache() const;
    virtual QString temporaryDirectory() const;

private:
    template<typename>
    friend struct TestAccess;
    // Bytes under entry: a file's length, a directory's entries summed, 0 for anything else
    // (links are not followed) and for a directory that cannot be listed.
    static double _getTotalSizeOfFilesInDir(const QFileInfo &entry);
    // Deletes entry and, for a directory, everything under it first; errors are ignored. A link is
    // removed itself, never what it points to.
    static void _delDir(const QFileInfo &entry);
    // "B", "K", "M", "G" steps of 1024 with two decimals; zero is "0M".
    static QString _renderSize(double bytes);
    void setCacheSize(const QString &size);

    QString m_cacheSize = QStringLiteral("0.0K");
};
