#include "app/WindowController.h"

#include "app/TrayMenu.h"
#include "controls/Utils.h"
#include "core/Config.h"
#include "core/Navigator.h"
#include "core/PlatformUtils.h"

#include <QEvent>
#include <QScreen>

WindowController::WindowController(QObject *parent)
    : QObject(parent)
{}

WindowController::~WindowController() = default;

void WindowController::attachWindow(QWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window && PlatformUtils::isDesktop())
        m_window->installEventFilter(this);
}

void WindowController::attachTray(TrayMenu *tray)
{
    if (m_tray)
        disconnect(m_tray, nullptr, this, nullptr);
    m_tray = tray;
    if (!m_tray)
        return;
    connect(m_tray, &TrayMenu::menuItemClicked, this, &WindowController::onTrayMenuItemClick);
    connect(m_tray, &TrayMenu::iconActivated, this, &WindowController::onTrayIconMouseDown);
    connect(m_tray, &TrayMenu::shownChanged, this, [this] {
        // The tray host went away: a window kept off the taskbar would be lost.
        if (!trayShown())
            setSkipTaskbar(false);
    });
}

bool WindowController::trayShown() const
{
    return m_tray && m_tray->isShown();
}

bool WindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::WindowStateChange) {
        const Qt::WindowStates states = m_window->windowStates();
        if (states & Qt::WindowMinimized)
            onWindowMinimize();
        else if (states & Qt::WindowMaximized)
            onWindowMaximize();
    }
    return QObject::eventFilter(watched, event);
}

void WindowController::setSkipTaskbar(bool skip)
{
    // Off the taskbar only while the tray icon can bring the window back.
    skip = skip && trayShown();
    m_skipTaskbar = skip;
    if (!m_window || m_window->flags().testFlag(Qt::Tool) == skip)
        return;
    // A tool window has no taskbar entry. Changing the flag re-creates the native window, so its
    // visibility and state are put back.
    const bool visible = m_window->isVisible();
    const Qt::WindowStates states = m_window->windowStates();
    m_window->setFlag(Qt::Tool, skip);
    m_window->setWindowStates(states);
    if (visible)
        m_window->setVisible(true);
}

void WindowController::showWindow()
{
    if (!m_window)
        return;
    // A minimised window comes back in its former size: showing alone leaves it minimised.
    if (m_window->windowStates() & Qt::WindowMinimized)
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void WindowController::onTrayIconMouseDown()
{
    if (!PlatformUtils::isDesktop())
        return;
    if (PlatformUtils::isMacOS()) {
        if (m_trayPopup)
            m_trayPopup();
        return;
    }
    if (!m_window)
        return;
    // One click restores a minimised window; only a window on view is hidden.
    if (m_window->isVisible() && !(m_window->windowStates() & Qt::WindowMinimized))
        m_window->hide();
    else
        showWindow();
}

void WindowController::onTrayIconRightMouseDown()
{
    if (PlatformUtils::isDesktop() && m_trayPopup)
        m_trayPopup();
}

void WindowController::onTrayIconRightMouseUp() {}

void WindowController::onTrayMenuItemClick(const QString &key)
{
    if (!PlatformUtils::isDesktop())
        return;
    if (key == QLatin1String("show_window")) {
        showWindow();
        setSkipTaskbar(true);
    } else if (key == QLatin1String("exit_app")) {
        if (m_window)
            m_window->close();
        if (m_exit)
            m_exit();
    } else if (key == QLatin1String("office_site")) {
        Utils::launchWebView(Config::officeSite());
    } else if (key == QLatin1String("open_settings")) {
        // The settings screen (language, theme) on top of whatever is shown.
        showWindow();
        setSkipTaskbar(true);
        if (Navigator::instance()->currentRoute() != QLatin1String("/common/settings"))
            Navigator::instance()->open(QStringLiteral("/common/settings"));
    }
}

void WindowController::onWindowMinimize()
{
    if (PlatformUtils::isDesktop())
        setSkipTaskbar(true);
}

void WindowController::onWindowMaximize()
{
    if (!PlatformUtils::isDesktop())
        return;
    if (m_window && (m_window->windowStates() & Qt::WindowMaximized))
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMaximized);
    setSkipTaskbar(false);
}

WindowController::Placement WindowController::placement(const QSize &size, const QSize &minimum, const QMargins &frame,
                                                        const QRect &area)
{
    // The room for the window's content once its frame is on the area too.
    const QSize room(qMax(1, area.width() - frame.left() - frame.right()),
                     qMax(1, area.height() - frame.top() - frame.bottom()));
    Placement out;
    out.minimum = minimum.boundedTo(room);
    const QSize fitted = size.expandedTo(out.minimum).boundedTo(room);
    const QSize outer(fitted.width() + frame.left() + frame.right(), fitted.height() + frame.top() + frame.bottom());
    // Centred; the frame's top-left corner never above or left of the area, which the outer size
    // (at most the area's) keeps the other corner inside as well.
    const int x = qMax(area.left(), area.left() + (area.width() - outer.width()) / 2);
    const int y = qMax(area.top(), area.top() + (area.height() - outer.height()) / 2);
    out.geometry = QRect(QPoint(x + frame.left(), y + frame.top()), fitted);
    return out;
}

void WindowController::placeOnScreen()
{
    if (!m_window)
        return;
    QScreen *screen = m_window->screen();
    if (!screen)
        return;
    // Before the window manager has framed the window its frame is unknown; room is kept for a
    // title bar then, so that the title bar is never placed above the screen.
    QMargins frame = m_window->frameMargins();
    if (frame.isNull())
        frame = QMargins(0, assumedTitleBar, 0, 0);
    const Placement p = placement(m_window->size(), minimumSize, frame, screen->availableGeometry());
    m_window->setMinimumSize(p.minimum);
    m_window->setGeometry(p.geometry);
}
