/*
 * Filters the source device list down to one room tab's devices and serves them as grid rows, each
 * row's "devices" role being a list of up to m_columns devices. A new source, a new tab key or any
 * change on the source re-runs rebuild. rebuild compares the old and new filtered lists and emits
 * per-row changes, inserts or removals. A new column count resets the whole model instead.
 */
#include "home/RoomDevicesModel.h"

#include "home/DeviceListModel.h"
#include "home/HomeController.h"

#include <utility>

RoomDevicesModel::RoomDevicesModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int RoomDevicesModel::rowCount(const QModelIndex &parent) const
{
    // The model is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : m_rows;
}

QVariant RoomDevicesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || role != DevicesRole)
        return {};
    return rowOf(m_devices, index.row());
}

QHash<int, QByteArray> RoomDevicesModel::roleNames() const
{
    return {{DevicesRole, "devices"}};
}

void RoomDevicesModel::setSource(DeviceListModel *source)
{
    if (m_source == source)
        return;
    // Drops every connection from the old source to this model, so its changes stop triggering
    // rebuilds.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        connect(m_source, &QAbstractItemModel::modelReset, this, &RoomDevicesModel::rebuild);
        connect(m_source, &QAbstractItemModel::dataChanged, this, &RoomDevicesModel::rebuild);
        connect(m_source, &QAbstractItemModel::rowsInserted, this, &RoomDevicesModel::rebuild);
        connect(m_source, &QAbstractItemModel::rowsRemoved, this, &RoomDevicesModel::rebuild);
        connect(m_source, &QAbstractItemModel::rowsMoved, this, &RoomDevicesModel::rebuild);
        connect(m_source, &QAbstractItemModel::layoutChanged, this, &RoomDevicesModel::rebuild);
        connect(m_source, &QObject::destroyed, this, &RoomDevicesModel::rebuild);
    }
    Q_EMIT sourceChanged();
    rebuild();
}

void RoomDevicesModel::setTabKey(const QString &key)
{
    if (m_tabKey == key)
        return;
    m_tabKey = key;
    Q_EMIT tabKeyChanged();
    rebuild();
}

void RoomDevicesModel::setColumns(int columns)
{
    // Clamped to one so that rowsFor and rowOf never divide or step by zero.
    columns = qMax(1, columns);
    if (m_columns == columns)
        return;
    m_columns = columns;
    Q_EMIT columnsChanged();
    // Every row holds other devices now.
    beginResetModel();
    m_rows = rowsFor(m_devices.size());
    endResetModel();
}

int RoomDevicesModel::rowsFor(qsizetype devices) const
{
    // Rounds up: 7 devices in 3 columns give (7 + 2) / 3 = 3 rows.
    return int((devices + m_columns - 1) / m_columns);
}

QVariantList RoomDevicesModel::rowOf(const QList<DeviceModel> &devices, int row) const
{
    QVariantList out;
    const qsizetype first = qsizetype(row) * m_columns;
    // The last row may be short: row 2 of 7 devices in 3 columns starts at 6 and holds only device
    // 6.
    for (qsizetype i = first; i < first + m_columns && i < devices.size(); ++i)
        out.append(QVariant::fromValue(devices.at(i)));
    return out;
}

void RoomDevicesModel::rebuild()
{
    QList<DeviceModel> devices;
    if (m_source) {
        // Any other key filters on its room id, and an unparsable key yields -1.
        const bool all = m_tabKey == HomeController::roomTabKey(0);
        const qint64 roomId = HomeController::roomIdOfTabKey(m_tabKey);
        for (const DeviceModel &d : m_source->devices()) {
            if (all || d.roomId == roomId)
                devices.append(d);
        }
    }
    // An unchanged result emits nothing, so views keep their delegates.
    if (devices == m_devices)
        return;
    const QList<DeviceModel> old = std::exchange(m_devices, devices);
    const int oldRows = m_rows;
    const int newRows = rowsFor(m_devices.size());
    // Rows that both lists have are redrawn only where their devices differ.
    const int common = qMin(oldRows, newRows);
    for (int r = 0; r < common; ++r) {
        const qsizetype first = qsizetype(r) * m_columns;
        // Compares one row's slice: with 3 columns, row 1 covers devices 3 to 5.
        if (old.mid(first, m_columns) != m_devices.mid(first, m_columns)) {
            const QModelIndex at = index(r);
            Q_EMIT dataChanged(at, at);
        }
    }
    // m_rows changes between the begin and end calls so views see the new count at the right
    // moment.
    if (newRows > oldRows) {
        beginInsertRows({}, oldRows, newRows - 1);
        m_rows = newRows;
        endInsertRows();
    } else if (newRows < oldRows) {
        beginRemoveRows({}, newRows, oldRows - 1);
        m_rows = newRows;
        endRemoveRows();
    }
    if (old.size() != m_devices.size())
        Q_EMIT deviceCountChanged();
}
