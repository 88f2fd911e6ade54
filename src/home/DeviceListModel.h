#pragma once

#include "cloud/DeviceModel.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The user's devices as an item model, in the order of the answer. A new list with the same
// devices in the same order changes only the rows whose record changed (a rename redraws one
// card); any other list resets the model.
class DeviceListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The home controller's list")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { DeviceRole = Qt::UserRole + 1, UuidRole, TypeRole, DeviceNameRole, RoomIdRole, ShareRole };
    Q_ENUM(Role)

    explicit DeviceListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = DeviceRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_devices.size()); }
    const QList<DeviceModel> &devices() const { return m_devices; }
    // The record of a row (an invalid value outside the list).
    Q_INVOKABLE QVariant get(int row) const;

    void setDevices(const QList<DeviceModel> &devices);
    // Replaces one row's record.
    void setDevice(int row, const DeviceModel &device);

Q_SIGNALS:
    void countChanged();

private:
    QList<DeviceModel> m_devices;
};
