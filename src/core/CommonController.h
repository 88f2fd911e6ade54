#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class CacheUtils;

// Base of every controller: the settings store handle, the selected tab and the command token.
// Lifecycle: construction, onInit (registered and first used), onReady (after the first frame),
// onClose (its route removed). Subclasses call the base step first.
class CommonController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Controllers are created by the registry")
    Q_PROPERTY(int tabIndex READ tabIndex WRITE setTabIndex NOTIFY tabIndexChanged)
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)
public:
    explicit CommonController(QObject *parent = nullptr);
    ~CommonController() override;

    CacheUtils *cache() const { return m_cache; }

    int tabIndex() const { return m_tabIndex; }
    void setTabIndex(int index);
    bool isReady() const { return m_ready; }
    bool isClosed() const { return m_closed; }

    virtual void onInit();
    virtual void onReady();
    virtual void onClose();

    // The command token: lowercase hex MD5 of the three texts joined without separators.
    Q_INVOKABLE static QString getTK(const QString &token, const QString &productName, const QString &code);

Q_SIGNALS:
    void tabIndexChanged();
    void readyChanged();
    void closed();

protected:
    CacheUtils *m_cache = nullptr;

private:
    int m_tabIndex = 0;
    bool m_ready = false;
    bool m_closed = false;
};
