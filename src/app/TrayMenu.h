#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QTimer;

class QSystemTrayIcon;
class QMenu;

// The tray icon and its menu on desktop systems; quietly absent where the desktop has no tray.
// The menu's labels are fixed texts; a choice is reported by its key.
class TrayMenu : public QObject
{
    Q_OBJECT
public:
    explicit TrayMenu(QObject *parent = nullptr);
    ~TrayMenu() override;

    // The icon file for this system, empty when it is none of Windows, macOS and Linux.
    static QString iconPath();
    // The menu as (key, label) rows in order; a separator has an empty key and label.
    static QList<QPair<QString, QString>> items();
    // How often a desktop without a tray is asked again whether one has appeared.
    static constexpr int watchIntervalMs = 1000;

    // Shows the icon now when the desktop has a tray, else as soon as a tray host appears.
    bool install();
    bool isShown() const;
    // Whether the desktop has a tray host now (tests hand in their own answer; an empty function
    // restores the system's).
    static void setTrayAvailable(std::function<bool()> available);
    static bool trayAvailable();
    // Pops the menu up at the pointer (a primary click on macOS does that).
    void popUpMenu();

Q_SIGNALS:
    void menuItemClicked(const QString &key);
    void iconActivated();
    void shownChanged();

private:
    bool showIcon();

    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu = nullptr;
    // Looks for a tray host that appears after start (a panel started later or restarted).
    QTimer *m_watch = nullptr;
};
