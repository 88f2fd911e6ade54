#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

class QQmlApplicationEngine;
class QQuickWindow;
class TrayMenu;
class WindowController;

// The composition root: registers the long-lived controllers in their order, installs the
// translator, the routes and the toast layer, loads the application frame and the tray.
class MyApp : public QObject
{
    Q_OBJECT
public:
    explicit MyApp(QObject *parent = nullptr);
    ~MyApp() override;

    // Registers, as permanent single instances and in this order: theme, language, user session,
    // start screen, home. A type already registered keeps its instance.
    static void registerControllers();
    // Installs the route tree into the navigator.
    static void installRoutes();

    // Loads the frame; answers false when the QML root could not be built.
    bool start(QQmlApplicationEngine &engine, bool desktop);
    QQuickWindow *window() const { return m_window; }
    // The tray and the window's events (desktop systems; null elsewhere).
    WindowController *windowController() const { return m_windowController; }

private:
    QPointer<QQuickWindow> m_window;
    TrayMenu *m_tray = nullptr;
    WindowController *m_windowController = nullptr;
};
