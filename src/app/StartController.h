#pragma once

#include "core/CommonController.h"
#include "core/RegisteredSingleton.h"

#include <QTimer>
#include <functional>

// The start screen: the selected tab and the two-press back-key exit.
class StartController : public CommonController
{
    Q_OBJECT
    QML_ELEMENT
    // QML reads the registered instance by the class name.
    QML_SINGLETON
public:
    static StartController *create(QQmlEngine *, QJSEngine *) { return registeredSingleton<StartController>(); }
    // Not default-constructible: QML would make its own instance of a default-constructible
    // singleton type instead of asking create() for the registered one.
    explicit StartController(QObject *parent);

    Q_INVOKABLE void onTabChanged(int index) { setTabIndex(index); }
    Q_INVOKABLE int currentPage() const { return tabIndex(); }
    // May the start screen be left? The first press arms a 2-second window and shows a toast.
    Q_INVOKABLE bool onWillPop();

    bool readyExit() const { return m_readyExit; }
    // Tests shorten the window and replace the exit.
    void setExitWindow(int ms) { m_exitTimer.setInterval(ms); }
    void setExitHandler(std::function<void()> handler) { m_exit = std::move(handler); }

private:
    bool m_readyExit = false;
    QTimer m_exitTimer;
    std::function<void()> m_exit;
};
