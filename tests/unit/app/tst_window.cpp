// The main window and the tray on a real (offscreen) window: the tray icon's clicks and menu, the
// window's minimise and maximise events, the taskbar entry that only goes while a tray icon can
// bring the window back, a tray host that appears after start, and the window's placement on
// screens smaller than the window.
#include "TestSupport.h"

#include "app/TrayMenu.h"
#include "app/WindowController.h"
#include "controls/Utils.h"
#include "core/Config.h"

#include <QScreen>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

#include <memory>

class TestWindow : public QObject
{
    Q_OBJECT

    // Whether the test's desktop has a tray host.
    bool m_trayHost = true;

    struct Desktop
    {
        QWindow window;
        TrayMenu tray;
        WindowController controller;
    };

    std::unique_ptr<Desktop> desktop(bool trayHost)
    {
        m_trayHost = trayHost;
        auto d = std::make_unique<Desktop>();
        d->window.resize(414, 700);
        d->controller.attachWindow(&d->window);
        d->controller.attachTray(&d->tray);
        d->tray.install();
        return d;
    }

private Q_SLOTS:
    void initTestCase()
    {
        TrayMenu::setTrayAvailable([this] { return m_trayHost; });
    }

    void cleanup() { Utils::setUrlOpener({}); }

    void trayAndWindow()
    {
        auto d = desktop(true);
        QVERIFY(d->tray.isShown());
        WindowController &c = d->controller;
        QWindow &window = d->window;
        int exits = 0;
        c.setExitHandler([&exits] { ++exits; });
        QUrl opened;
        Utils::setUrlOpener([&opened](const QUrl &url) {
            opened = url;
            return true;
        });

        // The primary button shows a hidden window and hides a shown one.
        c.onTrayIconMouseDown();
        QVERIFY(window.isVisible());
        c.onTrayIconMouseDown();
        QVERIFY(!window.isVisible());

        c.onTrayMenuItemClick("show_window");
        QVERIFY(window.isVisible());
        QVERIFY(c.skipTaskbar());

        window.setWindowStates(Qt::WindowMaximized);
        QTRY_VERIFY_WITH_TIMEOUT(!(window.windowStates() & Qt::WindowMaximized), 5000);
        QVERIFY(!c.skipTaskbar());

        window.setWindowStates(Qt::WindowMinimized);
        QTRY_VERIFY_WITH_TIMEOUT(c.skipTaskbar(), 5000);

        c.onTrayMenuItemClick("office_site");
        QCOMPARE(opened, QUrl(Config::officeSite()));

        c.onTrayIconRightMouseUp();
        c.onTrayMenuItemClick("exit_app");
        QVERIFY(!window.isVisible());
        QCOMPARE(exits, 1);
    }

    // Without a tray icon, neither minimising nor "show_window" takes the window off the taskbar:
    // nothing could bring it back.
    void noTrayKeepsTheTaskbarEntry()
    {
        auto d = desktop(false);
        QVERIFY(!d->tray.isShown());
        d->window.show();
        d->window.setWindowStates(Qt::WindowMinimized);
        QTRY_VERIFY_WITH_TIMEOUT(d->window.windowStates() & Qt::WindowMinimized, 5000);
        QVERIFY(!d->controller.skipTaskbar());
        QVERIFY(!d->window.flags().testFlag(Qt::Tool));
        d->controller.onTrayMenuItemClick("show_window");
        QVERIFY(!d->controller.skipTaskbar());
        QVERIFY(!d->window.flags().testFlag(Qt::Tool));
    }

    // A tray host that appears after start gets the icon; from then on minimising leaves the
    // taskbar, and the window comes back on it when the host goes again.
    void trayIconFollowsTheTrayHost()
    {
        auto d = desktop(false);
        QSignalSpy shown(&d->tray, &TrayMenu::shownChanged);
        QVERIFY(!d->tray.isShown());
        m_trayHost = true;
        QVERIFY(shown.wait(5000));
        QVERIFY(d->tray.isShown());

        d->window.show();
        d->window.setWindowStates(Qt::WindowMinimized);
        QTRY_VERIFY_WITH_TIMEOUT(d->controller.skipTaskbar(), 5000);
        QVERIFY(d->window.flags().testFlag(Qt::Tool));

        m_trayHost = false;
        QVERIFY(!d->tray.isShown());
        d->window.setWindowStates(Qt::WindowMinimized);
        d->controller.onWindowMinimize();
        QVERIFY(!d->controller.skipTaskbar());
        QVERIFY(!d->window.flags().testFlag(Qt::Tool));
    }

    // One click on the tray icon restores a minimised window (it used to hide it, because a
    // minimised window still counts as visible).
    void clickRestoresMinimisedWindow()
    {
        auto d = desktop(true);
        d->window.show();
        d->window.setWindowStates(Qt::WindowMinimized);
        QTRY_VERIFY_WITH_TIMEOUT(d->window.windowStates() & Qt::WindowMinimized, 5000);
        d->controller.onTrayIconMouseDown();
        QVERIFY(d->window.isVisible());
        QVERIFY(!(d->window.windowStates() & Qt::WindowMinimized));
        // A second click hides the window on view.
        d->controller.onTrayIconMouseDown();
        QVERIFY(!d->window.isVisible());
    }

    void placement_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QSize>("minimum");
        const QSize min = WindowController::minimumSize;
        QTest::newRow("large screen, centred")
            << QSize(480, 800) << QMargins(0, 30, 0, 0) << QRect(0, 0, 1920, 1040) << QRect(720, 135, 480, 800) << min;
        // 1280×900 at a scale factor of 2, a panel of 24 at the top: the title bar stays on the
        // screen and the window and its minimum shrink to the height left.
        QTest::newRow("1280x900 at 2") << QSize(480, 800) << QMargins(0, 30, 0, 0) << QRect(0, 24, 640, 426)
                                       << QRect(80, 54, 480, 396) << QSize(414, 396);
        QTest::newRow("narrower than the minimum") << QSize(480, 800) << QMargins(4, 30, 4, 4) << QRect(0, 0, 400, 600)
                                                   << QRect(4, 30, 392, 566) << QSize(392, 566);
        QTest::newRow("second screen") << QSize(414, 700) << QMargins(0, 30, 0, 0) << QRect(1920, 0, 1280, 1024)
                                       << QRect(2353, 177, 414, 700) << min;
        QTest::newRow("smaller than the minimum, grown")
            << QSize(200, 300) << QMargins() << QRect(0, 0, 1000, 1000) << QRect(293, 150, 414, 700) << min;
    }

    void placement()
    {
        QFETCH(QSize, size);
        QFETCH(QMargins, frame);
        QFETCH(QRect, area);
        QFETCH(QRect, geometry);
        QFETCH(QSize, minimum);
        const auto p = WindowController::placement(size, WindowController::minimumSize, frame, area);
        QCOMPARE(p.geometry, geometry);
        QCOMPARE(p.minimum, minimum);
        // The whole window, frame included, is on the area.
        QVERIFY(area.contains(p.geometry.marginsAdded(frame)));
    }

    // On the real (offscreen) screen, smaller than the window: the window ends up wholly on the
    // available area, its minimum no larger than the area.
    void placeOnScreen()
    {
        QWindow window;
        window.resize(480, 2000);
        WindowController c;
        c.attachWindow(&window);
        c.placeOnScreen();
        QScreen *screen = window.screen();
        QVERIFY(screen);
        const QRect area = screen->availableGeometry();
        QVERIFY2(area.contains(window.geometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(window.x())
                                .arg(window.y())
                                .arg(window.width())
                                .arg(window.height())));
        QVERIFY(window.minimumHeight() <= area.height());
        QVERIFY(window.geometry().top() >= area.top() + WindowController::assumedTitleBar);
    }
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
