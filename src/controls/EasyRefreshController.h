#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Drives one pull-to-refresh frame from C++: a controller asks it to end the refresh indicator,
// successful or failed, and the frame (RefreshList.finishRefresh) follows the signal.
class EasyRefreshController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the controllers")
    Q_PROPERTY(int finishCount READ finishCount NOTIFY refreshFinished)
    Q_PROPERTY(bool lastSuccess READ lastSuccess NOTIFY refreshFinished)
public:
    using QObject::QObject;

    Q_INVOKABLE void finishRefresh(bool success = true)
    {
        ++m_finishCount;
        m_lastSuccess = success;
        Q_EMIT refreshFinished(success);
    }

    int finishCount() const { return m_finishCount; }
    bool lastSuccess() const { return m_lastSuccess; }

Q_SIGNALS:
    void refreshFinished(bool success);

private:
    int m_finishCount = 0;
    bool m_lastSuccess = false;
};

// The selected room tab of the home screen. Made with the number of tabs; a new one replaces it
// whenever the tabs are rebuilt.
class HomeTabController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home controller")
    Q_PROPERTY(int length READ length CONSTANT)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
public:
    HomeTabController(int length, int index, QObject *parent = nullptr)
        : QObject(parent)
        , m_length(length)
        , m_index(index >= 0 && index < length ? index : 0)
    {}

    int length() const { return m_length; }
    int index() const { return m_index; }
    void setIndex(int index)
    {
        if (index < 0 || index >= m_length || index == m_index)
            return;
        m_index = index;
        Q_EMIT indexChanged();
    }

Q_SIGNALS:
    void indexChanged();

private:
    const int m_length;
    int m_index;
};
