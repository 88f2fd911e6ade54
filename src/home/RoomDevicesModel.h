#pragma once

#include "cloud/DeviceModel.h"
#include "home/DeviceListModel.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>


// The devices of one room tab, in rows of `columns` for the home's grid: all devices for
// "roomtab_0_", otherwise those whose room id is the tab's, in the list's order. Each row gives
// its devices; a change of the source redraws only the rows whose devices changed, and rows are
// added or removed at the end as the room grows or shrinks.
class RoomDevicesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(DeviceListModel *source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QString tabKey READ tabKey WRITE setTabKey NOTIFY tabKeyChanged)
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)
    // The room's devices (not rows).
    Q_PROPERTY(int deviceCount READ deviceCount NOTIFY deviceCountChanged)
public:
    enum Role { DevicesRole = Qt::UserRole + 1 };

    explicit RoomDevicesModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = DevicesRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    DeviceListModel *source() const { return m_source; }
    void setSource(DeviceListModel *source);
    QString tabKey() const { return m_tabKey; }
    void setTabKey(const QString &key);
    int columns() const { return m_columns; }
    void setColumns(int columns);
    int deviceCount() const { return int(m_devices.size()); }
    const QList<DeviceModel> &devices() const { return m_devices; }

Q_SIGNALS:
    void sourceChanged();
    void tabKeyChanged();
    void columnsChanged();
    void deviceCountChanged();

private:
    void rebuild();
    QVariantList rowOf(const QList<DeviceModel> &devices, int row) const;
    int rowsFor(qsizetype devices) const;

    QPointer<DeviceListModel> m_source;
    QString m_tabKey = QStringLiteral("roomtab_0_");
    int m_columns = 1;
    QList<DeviceModel> m_devices;
    int m_rows = 0;
};
