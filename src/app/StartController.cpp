/*
 * Implements the start screen's two-press exit: a first back press arms a single-shot timer and
 * shows a toast, and a second press before the timer fires leaves the screen.
 */
#include "app/StartController.h"

#include "controls/Utils.h"
#include "core/LocaleState.h"

#include <QCoreApplication>

StartController::StartController(QObject *parent)
    : CommonController(parent)
{
    m_exitTimer.setSingleShot(true);
    m_exitTimer.setInterval(2000);
    // When the window runs out, the next press counts as a first press again.
    connect(&m_exitTimer, &QTimer::timeout, this, [this] { m_readyExit = false; });
    m_exit = [] { QCoreApplication::quit(); };
}

bool StartController::onWillPop()
{
    if (m_readyExit) {
        m_exitTimer.stop();
        m_readyExit = false;
        // Open loading overlays are closed before the exit handler runs; without a handler the
        // press is still reported as allowed.
        Utils::closeAllLoading();
        if (m_exit)
            m_exit();
        return true;
    }
    m_readyExit = true;
    m_exitTimer.start();
    Utils::toast(LocaleState::tr(QStringLiteral("确定退出")));
    return false;
}
