/*
 * Serves the room list to views by row, with the room, its id, its name and its derived tab key as
 * roles; setRooms swaps the whole list in one model reset.
 */
#include "home/RoomListModel.h"

#include "home/HomeController.h"

RoomListModel::RoomListModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int RoomListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rooms.size());
}

QVariant RoomListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RoomModel &r = m_rooms.at(index.row());
    switch (role) {
    // Views that ask for plain display text get the room name, the same value as the roomName
    // role.
    case Qt::DisplayRole:
    case RoomNameRole:
        return r.roomName;
    case RoomRole:
        return QVariant::fromValue(r);
    case IdRole:
        return r.id;
    case TabKeyRole:
        // The tab key is derived from the id on each read rather than stored, so it follows
        // HomeController's rule for that id.
        return HomeController::roomTabKey(r.id);
    default:
        return {};
    }
}

QHash<int, QByteArray> RoomListModel::roleNames() const
{
    return {{RoomRole, "room"}, {IdRole, "roomId"}, {RoomNameRole, "roomName"}, {TabKeyRole, "tabKey"}};
}

QVariant RoomListModel::get(int row) const
{
    if (row < 0 || row >= m_rooms.size())
        return {};
    return QVariant::fromValue(m_rooms.at(row));
}

void RoomListModel::setRooms(const QList<RoomModel> &rooms)
{
    // An equal list skips the reset, so views keep their rows and delegates.
    if (rooms == m_rooms)
        return;
    const qsizetype before = m_rooms.size();
    beginResetModel();
    m_rooms = rooms;
    endResetModel();
    // count signals only on a size change: renaming a room resets the rows but leaves count as it
    // was.
    if (before != m_rooms.size())
        Q_EMIT countChanged();
}
