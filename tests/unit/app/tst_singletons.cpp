// QML reads the long-lived controllers by their class names; each name must be the instance the
// application registered (the one the request pipeline, the tray and the network banner use), never
// an instance of QML's own.
#include "TestSupport.h"

#include "account/UserController.h"
#include "app/MyApp.h"
#include "app/StartController.h"
#include "core/ControllerRegistry.h"
#include "core/LocaleController.h"
#include "core/ThemeController.h"
#include "home/HomeController.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

class TestSingletons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The temporary directory is a member, so the store it holds lives as long as the test
        // object.
        QVERIFY(m_dir.isValid());
        TestSupport::freshStore(m_dir);
        // Registers the application's controller instances, which are the objects the QML names
        // below must resolve to.
        MyApp::registerControllers();
    }

    // Runs once after all tests, so the registered controllers stay in place for the whole run.
    void cleanupTestCase() { ControllerRegistry::instance().reset(); }

    void namesAreTheRegisteredInstances()
    {
        QQmlEngine engine;
        // With qrc:/ on the import path, "import Vandu" is looked up among the compiled-in
        // resources.
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Vandu\nQtObject {\n"
                          "    property QtObject home: HomeController\n"
                          "    property QtObject user: UserController\n"
                          "    property QtObject start: StartController\n"
                          "    property QtObject language: LocaleController\n"
                          "    property QtObject theme: ThemeController\n"
                          "}\n",
                          QUrl(QStringLiteral("qrc:/singletons.qml")));
        // create() returns null when the component fails; the unique_ptr then holds nothing and
        // errorString() gives the reason in the message below.
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));

        auto &registry = ControllerRegistry::instance();
        // Pointers are compared, so an object of the right class made by QML itself would fail: it
        // has to be the very instance in the registry.
        QCOMPARE(object->property("home").value<QObject *>(), registry.find<HomeController>());
        QCOMPARE(object->property("user").value<QObject *>(), registry.find<UserController>());
        QCOMPARE(object->property("start").value<QObject *>(), registry.find<StartController>());
        QCOMPARE(object->property("language").value<QObject *>(), registry.find<LocaleController>());
        QCOMPARE(object->property("theme").value<QObject *>(), registry.find<ThemeController>());
        // Without this, a registry that found nothing and a QML property that is also null would
        // pass every comparison above.
        QVERIFY(registry.find<HomeController>() != nullptr);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestSingletons)
#include "tst_singletons.moc"
