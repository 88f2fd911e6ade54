// The settings screen has an entry outside the user page: the tray menu's "设置" shows the window
// and opens the settings screen once, however often it is chosen.
#include "TestSupport.h"

#include "app/TrayMenu.h"
#include "app/WindowController.h"
#include "core/ControllerRegistry.h"
#include "core/Navigator.h"

#include <QWindow>
#include <QtTest>

class TestSettingsEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The tray-host check is replaced by one that always answers true, so the tray installed
        // in each test can show its icon whatever desktop the test runs on.
        TrayMenu::setTrayAvailable([] { return true; });
        // Only the root and its child /common/settings are installed, both on an empty page, so
        // opening settings from the root gives a stack of exactly two.
        Navigator::instance()->routes().install(
            {RouteNode{"/",
                       QUrl("qrc:/Vandu/core/EmptyPage.qml"),
                       {},
                       {},
                       {},
                       {RouteNode{"/common/settings", QUrl("qrc:/Vandu/core/EmptyPage.qml")}}}});
    }

    // The navigator and the registry are reset after every test, so each test starts from a stack
    // of one.
    void cleanup()
    {
        Navigator::instance()->reset();
        ControllerRegistry::instance().reset();
    }

    void trayMenuListsSettings()
    {
        QStringList keys;
        for (const auto &item : TrayMenu::items())
            keys << item.first;
        QVERIFY(keys.contains("open_settings"));
        // If "exit_app" were missing, indexOf gives -1 and this check fails as well, so it also
        // proves the exit entry exists.
        QVERIFY(keys.indexOf("open_settings") < keys.indexOf("exit_app"));
    }

    void trayOpensSettingsOnce()
    {
        QWindow window;
        window.resize(414, 700);
        TrayMenu tray;
        WindowController controller;
        controller.attachWindow(&window);
        controller.attachTray(&tray);
        tray.install();
        // Installing the tray does not show the window; the menu choice below has to.
        QVERIFY(!window.isVisible());

        controller.onTrayMenuItemClick("open_settings");
        QVERIFY(window.isVisible());
        QCOMPARE(Navigator::instance()->currentRoute(), QString("/common/settings"));
        // Two entries: the root and the settings screen above it.
        QCOMPARE(Navigator::instance()->depth(), 2);

        controller.onTrayMenuItemClick("open_settings");
        // Choosing the entry again pushes no second settings screen; the depth stays at 2.
        QCOMPARE(Navigator::instance()->depth(), 2);
    }
};

QTEST_MAIN(TestSettingsEntry)
#include "tst_settings_entry.moc"
