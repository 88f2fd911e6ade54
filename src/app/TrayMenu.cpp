/*
 * Puts a tray icon with a fixed menu on desktop systems. install() tries to show the icon at once;
 * where no tray host exists yet, it polls every watchIntervalMs until showIcon() succeeds. Each
 * menu action emits menuItemClicked with its row's key, and a click or double click on the icon
 * emits iconActivated. shownChanged fires once, when the icon first appears.
 */
#include "app/TrayMenu.h"

#include "core/PlatformUtils.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

TrayMenu::TrayMenu(QObject *parent)
    : QObject(parent)
{}

TrayMenu::~TrayMenu()
{
    // The menu is created without a parent, so it is deleted here; the icon and the watch timer
    // are children of this object.
    delete m_menu;
}

QString TrayMenu::iconPath()
{
    if (PlatformUtils::isWindows())
        return QStringLiteral(":/Vandu/assets/images/AppIcon.ico");
    if (PlatformUtils::isMacOS() || PlatformUtils::isLinux())
        return QStringLiteral(":/Vandu/assets/images/macoslogo.png");
    // An empty path makes install() give up on the tray altogether.
    return {};
}

QList<QPair<QString, QString>> TrayMenu::items()
{
    return {
        {QStringLiteral("show_window"), QStringLiteral("显示窗口")},
        {QStringLiteral("open_settings"), QStringLiteral("设置")},
        {QStringLiteral("office_site"), QStringLiteral("官方网站")},
        {QString(), QString()},
        {QStringLiteral("exit_app"), QStringLiteral("退出应用")},
    };
}

namespace {
// A function-local static, so every TrayMenu shares one override; while it is empty the system is
// asked.
std::function<bool()> &availableHook()
{
    static std::function<bool()> hook;
    return hook;
}
} // namespace

void TrayMenu::setTrayAvailable(std::function<bool()> available)
{
    availableHook() = std::move(available);
}

bool TrayMenu::trayAvailable()
{
    return availableHook() ? availableHook()() : QSystemTrayIcon::isSystemTrayAvailable();
}

// Returns true only when the icon is on view now; false means either no tray at all or waiting for
// a host.
bool TrayMenu::install()
{
    if (!PlatformUtils::isDesktop() || iconPath().isEmpty())
        return false;
    if (showIcon())
        return true;
    // The timer is made once, so calling install() again restarts the same poll rather than adding
    // another.
    if (!m_watch) {
        m_watch = new QTimer(this);
        m_watch->setInterval(watchIntervalMs);
        connect(m_watch, &QTimer::timeout, this, [this] {
            if (showIcon())
                m_watch->stop();
        });
    }
    m_watch->start();
    return false;
}

bool TrayMenu::showIcon()
{
    // Once built, the icon and menu are kept, which makes repeated calls from the poll cheap.
    if (m_icon)
        return true;
    if (!trayAvailable())
        return false;
    const QString path = iconPath();
    m_menu = new QMenu;
    // Rows with an empty key become disabled separators; for example the fourth row of items()
    // splits "exit_app" from the rest.
    for (const auto &[key, label] : items()) {
        if (key.isEmpty()) {
            m_menu->addSeparator()->setEnabled(false);
            continue;
        }
        QAction *action = m_menu->addAction(label);
        // The init-capture copies each row's key into its own lambda, so every action reports its
        // own key after the loop's list is gone.
        connect(action, &QAction::triggered, this, [this, key = key] { Q_EMIT menuItemClicked(key); });
    }
    m_icon = new QSystemTrayIcon(QIcon(path), this);
    m_icon->setToolTip(QStringLiteral("Vandu"));
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other activations, such as a context click, emit nothing here; the context menu handles
        // those.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            Q_EMIT iconActivated();
    });
    m_icon->show();
    Q_EMIT shownChanged();
    return true;
}

void TrayMenu::popUpMenu()
{
    // Before the icon has been shown there is no menu, and nothing pops up.
    if (m_menu)
        m_menu->popup(QCursor::pos());
}

bool TrayMenu::isShown() const
{
    // The icon is only seen while a tray host is there to draw it.
    return m_icon && m_icon->isVisible() && trayAvailable();
}
