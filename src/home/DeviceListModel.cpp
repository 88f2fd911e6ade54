/*
 * Presents the device list as a flat item model with one role per record field plus the whole
 * record. setDevices chooses between per-row updates and a full reset by comparing the device ids
 * in order.
 */
#include "home/DeviceListModel.h"

DeviceListModel::DeviceListModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int DeviceListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_devices.size());
}

QVariant DeviceListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DeviceModel &d = m_devices.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    // The display role and the name role both give the device name.
    case DeviceNameRole:
        return d.deviceName;
    case DeviceRole:
        return QVariant::fromValue(d);
    case UuidRole:
        return d.uuid;
    case TypeRole:
        return d.type;
    case RoomIdRole:
        return d.roomId;
    case ShareRole:
        return d.share;
    default:
        return {};
    }
}

QHash<int, QByteArray> DeviceListModel::roleNames() const
{
    return {{DeviceRole, "device"},         {UuidRole, "uuid"},     {TypeRole, "type"},
            {DeviceNameRole, "deviceName"}, {RoomIdRole, "roomId"}, {ShareRole, "share"}};
}

QVariant DeviceListModel::get(int row) const
{
    if (row < 0 || row >= m_devices.size())
        return {};
    return QVariant::fromValue(m_devices.at(row));
}

void DeviceListModel::setDevices(const QList<DeviceModel> &devices)
{
    // Example: [A, B] replaced by [A, B'] with the same ids keeps the rows and sends one
    // dataChanged for row 1. [A, B] replaced by [B, A] resets the model.
    bool sameRows = devices.size() == m_devices.size();
    for (qsizetype i = 0; sameRows && i < devices.size(); ++i)
        sameRows = devices.at(i).id == m_devices.at(i).id;
    if (sameRows) {
        for (qsizetype i = 0; i < devices.size(); ++i)
            setDevice(int(i), devices.at(i));
        return;
    }
    const qsizetype before = m_devices.size();
    beginResetModel();
    m_devices = devices;
    endResetModel();
    // The count signal fires only when the size changes, not on a reset that keeps it.
    if (before != m_devices.size())
        Q_EMIT countChanged();
}

void DeviceListModel::setDevice(int row, const DeviceModel &device)
{
    // An out-of-range row or an identical record sends no signal.
    if (row < 0 || row >= m_devices.size() || m_devices.at(row) == device)
        return;
    m_devices[row] = device;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at);
}
