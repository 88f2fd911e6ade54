// Qt Quick Test runner for the screens and controls, offscreen, with the application's module.
#include "CacheUtils.h"
#include "MyApp.h"

#include <QDir>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable()
    {
        CacheUtils::open(QDir(m_dir.path()).filePath(QStringLiteral("settings.json")));
        MyApp::installRoutes();
        MyApp::registerControllers();
    }
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/")); }

private:
    QTemporaryDir m_dir;
};

QUICK_TEST_MAIN_WITH_SETUP(vandu, Setup)

#include "main.moc"
