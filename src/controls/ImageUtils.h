#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QQuickAsyncImageProvider>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The picture sources of every screen that shows a device icon or a built-in picture:
// - getAssetImage: a name beginning with "http" is a network picture (fetched once and cached);
//   any other name is the built-in picture "assets/images/" + name + ".png";
// - iconSource: a name beginning with "net." is an icon on the file server (its base address, a
//   setting, + "/app/vandu/icon/" + name + ".png"); "http…" is that network picture; a built-in
//   device icon's name is its SVG for the theme shown; any other name is the built-in picture.
// Network pictures go through the image provider "vandu", which fetches each address once and
// keeps it in memory and in the application's cache folder; "round" variants come cropped to a
// circle (avatars). QML draws them with ImageUtilsIcon (placeholder, error icon, size).
class ImageUtils : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static ImageUtils *instance();
    // Also installs the image provider on the engine that asks.
    static ImageUtils *create(QQmlEngine *engine, QJSEngine *);
    static void installProvider(QQmlEngine *engine);

    Q_INVOKABLE static QString getAssetImage(const QString &name);
    Q_INVOKABLE static QString iconSource(const QString &name);
    // The built-in device icon of that name ("pcsw", "outlet", "switch", "plant", "pcmonitor": SVG
    // under assets/images/icons, with a variant for the dark theme); empty when there is none.
    Q_INVOKABLE static QString builtInIcon(const QString &name, bool dark);
    // The file-server address of a "net." icon.
    Q_INVOKABLE static QString netIconUrl(const QString &name);
    // A network picture cropped to a circle; other pictures unchanged.
    Q_INVOKABLE static QString roundSource(const QString &source);
    // The provider address of a network picture.
    static QString networkSource(const QString &url, bool round = false);

    // The largest picture accepted from the network.
    static constexpr qint64 maxBytes = 5 * 1024 * 1024;
    // Decodes a fetched picture (round: cropped to a circle, transparent outside); null when the
    // bytes are no picture.
    static QImage decode(const QByteArray &bytes, bool round);
    // Where fetched pictures are kept between runs; empty: memory only.
    static void setCacheDir(const QString &dir);
    static QString cacheDir();
    // Forgets the pictures kept in memory (tests).
    static void clearMemoryCache();

private:
    // Private: QML must reach the one instance through create().
    ImageUtils() = default;
};

// The image provider "vandu": ids are "net/" or "round/" followed by the percent-encoded address.
class VanduImageProvider : public QQuickAsyncImageProvider
{
public:
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;
};
