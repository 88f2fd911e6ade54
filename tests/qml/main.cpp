// Qt Quick Test runner for the screens and controls, offscreen, with the application's module.
#include "app/MyApp.h"
#include "core/CacheUtils.h"
#include "core/Config.h"

#include <QDir>
#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QtQuickTest>

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable()
    {
        CacheUtils::open(QDir(m_dir.path()).filePath(QStringLiteral("settings.json")));
        // Screens under test never reach a local stack running on the default ports: nothing
        // listens on port 1. The developer account is a fixed test user.
        Config::set(QStringLiteral("apiUrl"), QStringLiteral("https://127.0.0.1:1/api"));
        Config::set(QStringLiteral("jobUrl"), QStringLiteral("https://127.0.0.1:1/job"));
        Config::set(QStringLiteral("mqtt"), QJsonObject{{"host", "127.0.0.1"}, {"port", 1}, {"secure", true}});
        Config::set(QStringLiteral("developerUid"), QStringLiteral("4242"));
        // The application's own style, so that screens are laid out as users see them.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        MyApp::installRoutes();
        MyApp::registerControllers();
    }
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/")); }

private:
    QTemporaryDir m_dir;
};

QUICK_TEST_MAIN_WITH_SETUP(vandu, Setup)

#include "main.moc"
