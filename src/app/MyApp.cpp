#include "app/MyApp.h"

#include "app/DeviceKindList.h"

#include "account/UserController.h"
#include "app/AppRoutes.h"
#include "app/CloudHooks.h"
#include "app/NetworkBannerState.h"
#include "app/StartController.h"
#include "app/TrayMenu.h"
#include "app/WindowController.h"
#include "controls/ImageUtils.h"
#include "core/Config.h"
#include "core/ControllerRegistry.h"
#include "core/LocaleController.h"
#include "core/LocaleState.h"
#include "core/Navigator.h"
#include "core/ThemeController.h"
#include "home/HomeController.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QUrl>

MyApp::MyApp(QObject *parent)
    : QObject(parent)
{}

MyApp::~MyApp() = default;

void MyApp::registerControllers()
{
    auto &registry = ControllerRegistry::instance();
    // Theme and language first: their onInit applies the stored choices before any screen exists.
    registry.put<ThemeController>(new ThemeController(ThemeState::instance()), true);
    registry.put<LocaleController>(new LocaleController(LocaleState::instance()), true);
    // The session next: the request pipeline asks it from its first request on.
    registry.put<UserController>(new UserController(nullptr), true);
    registry.put<StartController>(new StartController(nullptr), true);
    // The home controller last: its start reads the session registered above.
    registry.put<HomeController>(new HomeController(nullptr), true);
}

void MyApp::installRoutes()
{
    DeviceKinds::install(deviceKindList());
    Navigator::instance()->routes().install(appRoutes());
}

bool MyApp::start(QQmlApplicationEngine &engine, bool desktop)
{
    LocaleState::instance()->install();
    LocaleState::instance()->attachEngine(&engine);
    ThemeState::applyApplicationFont();
    ThemeState::loadDigiFont();

    installRoutes();
    installCloudHooks();
    registerControllers();

    engine.addImportPath(QStringLiteral("qrc:/"));
    ImageUtils::installProvider(&engine);
    engine.load(QUrl(QStringLiteral("qrc:/Vandu/app/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return false;
    m_window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!m_window)
        return false;

    // onReady runs after the next frame of the window.
    ControllerRegistry::instance().setFrameScheduler([w = m_window](std::function<void()> ready) {
        if (!w) {
            ready();
            return;
        }
        auto conn = std::make_shared<QMetaObject::Connection>();
        *conn = QObject::connect(
            w, &QQuickWindow::frameSwapped, w,
            [conn, ready] {
                QObject::disconnect(*conn);
                ready();
            },
            Qt::QueuedConnection);
        w->update();
    });
    // Controllers registered before the window existed get their ready step on its first frame.
    if (auto *start = ControllerRegistry::instance().find<StartController>()) {
        QPointer<StartController> s = start;
        QObject::connect(
            m_window, &QQuickWindow::frameSwapped, start,
            [s] {
                if (s)
                    s->onReady();
            },
            Qt::SingleShotConnection);
    }

    auto *home = ControllerRegistry::instance().find<HomeController>();
    if (home)
        home->attachWindow(m_window);
    NetworkBannerState *banner = NetworkBannerState::instance();
    banner->attach(home);
    // The platform's network backend loads after the first frame: the banner has nothing to show
    // before it anyway.
    QObject::connect(
        m_window, &QQuickWindow::frameSwapped, banner, [banner] { banner->watchPlatformNetwork(); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));

    if (desktop) {
        m_windowController = new WindowController(this);
        m_windowController->attachWindow(m_window);
        // Centred and wholly on the screen's available area, then shown and focused.
        m_windowController->placeOnScreen();
        m_window->show();
        m_window->requestActivate();
        m_tray = new TrayMenu(this);
        m_windowController->attachTray(m_tray);
        m_windowController->setTrayMenuPopup([tray = QPointer<TrayMenu>(m_tray)] {
            if (tray)
                tray->popUpMenu();
        });
        m_windowController->setExitHandler([] { QCoreApplication::quit(); });
        m_tray->install();
    } else {
        m_window->showFullScreen();
    }
    return true;
}
