#include "app/TrayMenu.h"

#include "core/PlatformUtils.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

TrayMenu::TrayMenu(QObject *parent)
    : QObject(parent)
{
}

TrayMenu::~TrayMenu()
{
    delete m_menu;
}

QString TrayMenu::iconPath()
{
    if (PlatformUtils::isWindows())
        return QStringLiteral(":/Vandu/assets/images/AppIcon.ico");
    if (PlatformUtils::isMacOS() || PlatformUtils::isLinux())
        return QStringLiteral(":/Vandu/assets/images/macoslogo.png");
    return {};
}

QList<QPair<QString, QString>> TrayMenu::items()
{
    return {
        {QStringLiteral("show_window"), QStringLiteral("显示窗口")},
        {QStringLiteral("office_site"), QStringLiteral("官方网站")},
        {QString(), QString()},
        {QStringLiteral("exit_app"), QStringLiteral("退出应用")},
    };
}

bool TrayMenu::install()
{
    if (!PlatformUtils::isDesktop() || !QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    const QString path = iconPath();
    if (path.isEmpty())
        return false;
    m_menu = new QMenu;
    for (const auto &[key, label] : items()) {
        if (key.isEmpty()) {
            m_menu->addSeparator()->setEnabled(false);
            continue;
        }
        QAction *action = m_menu->addAction(label);
        connect(action, &QAction::triggered, this, [this, key = key] { Q_EMIT menuItemClicked(key); });
    }
    m_icon = new QSystemTrayIcon(QIcon(path), this);
    m_icon->setToolTip(QStringLiteral("Vandu"));
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            Q_EMIT iconActivated();
    });
    m_icon->show();
    return true;
}

void TrayMenu::popUpMenu()
{
    if (m_menu)
        m_menu->popup(QCursor::pos());
}

bool TrayMenu::isShown() const
{
    return m_icon && m_icon->isVisible();
}
