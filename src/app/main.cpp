// The entry: configuration, settings store, window and tray, then the application frame.
#include "app/MyApp.h"
#include "core/CacheUtils.h"
#include "core/Config.h"
#include "core/PlatformUtils.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(VanduPlugin)

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vandu"));
    QApplication::setOrganizationName(QStringLiteral("Vandu"));
    QApplication::setApplicationVersion(QStringLiteral(VANDU_VERSION));
    // Closing the last window ends exec(), which then lets the cache be flushed below.
    QApplication::setQuitOnLastWindowClosed(true);

    // A configuration error is printed and ends the process with code 2, before any window exists.
    if (const QString err = Config::loadFromEnvironment(app.arguments()); !err.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 2;
    }
    if (const QString err = Config::installTrust(); !err.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 2;
    }
    CacheUtils::instance();
    // Qt Quick needs the style chosen before the engine loads any QML.
    QQuickStyle::setStyle(QStringLiteral("Basic"));

    QQmlApplicationEngine engine;
    // Declared after the engine, so it is destroyed first when main returns.
    MyApp myApp;
    // A failed start exits with 1, telling it apart from configuration errors (2).
    if (!myApp.start(engine, PlatformUtils::isDesktop()))
        return 1;
    const int rc = QApplication::exec();
    // Runs after the event loop ends, so pending cache writes are saved before the process exits.
    CacheUtils::instance()->flush();
    return rc;
}
