// The home's item models, checked by QAbstractItemModelTester: the device list (a rename changes
// one row, a different list resets), the room list, and a room tab's rows of devices (only rows
// whose devices changed are redrawn; rows come and go at the end).
#include "home/DeviceListModel.h"
#include "home/RoomDevicesModel.h"
#include "home/RoomListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Fills only the fields the tests read. The name defaults to "d<id>" and the uuid is built from
// the id, so device(2, 5) gives the uuid "p2_t2" that the role check below expects.
DeviceModel device(qint64 id, qint64 roomId, const QString &name = {})
{
    DeviceModel d;
    d.id = id;
    d.roomId = roomId;
    d.deviceName = name.isEmpty() ? QStringLiteral("d%1").arg(id) : name;
    d.uuid = QStringLiteral("p%1_t%1").arg(id);
    return d;
}

// Flattens a device list to its ids in order, so that order and membership can be compared in one
// QCOMPARE.
QList<qint64> ids(const QList<DeviceModel> &devices)
{
    QList<qint64> out;
    for (const DeviceModel &d : devices)
        out << d.id;
    return out;
}

// The ids of each row of a room model.
QList<QList<qint64>> rowIds(const RoomDevicesModel &m)
{
    QList<QList<qint64>> out;
    // Each row's DevicesRole value is a QVariantList of DeviceModel. The result keeps the row
    // boundaries, so the grouping into columns is checked as well as the ids.
    for (int r = 0; r < m.rowCount(); ++r) {
        QList<qint64> row;
        for (const QVariant &v : m.index(r).data(RoomDevicesModel::DevicesRole).toList())
            row << v.value<DeviceModel>().id;
        out << row;
    }
    return out;
}

} // namespace

class TestHomeModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deviceListRolesAndRename()
    {
        DeviceListModel m;
        // The tester runs its consistency checks on every signal the model emits, so a wrong row
        // range in any update below fails the test.
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy count(&m, &DeviceListModel::countChanged);
        // Going from empty to three rows changes the count, so countChanged fires exactly once.
        m.setDevices({device(1, 0), device(2, 5), device(3, 5)});
        QCOMPARE(m.rowCount(), 3);
        QCOMPARE(count.count(), 1);
        const QModelIndex second = m.index(1);
        QCOMPARE(second.data(DeviceListModel::DeviceRole).value<DeviceModel>().id, 2);
        QCOMPARE(second.data(DeviceListModel::UuidRole).toString(), QStringLiteral("p2_t2"));
        QCOMPARE(second.data(DeviceListModel::RoomIdRole).toLongLong(), 5);
        QVERIFY(m.roleNames().values().contains("device"));
        QCOMPARE(m.get(2).value<DeviceModel>().id, 3);
        // get() takes a row. Row 3 is one past the end and gives an invalid QVariant.
        QVERIFY(!m.get(3).isValid());

        // The same devices with one renamed: only that row changes, nothing is reset.
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        // Same ids in the same order with one field different: only row 1 is reported through
        // dataChanged.
        m.setDevices({device(1, 0), device(2, 5, QStringLiteral("new")), device(3, 5)});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toModelIndex().row(), 1);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(m.index(1).data(DeviceListModel::DeviceNameRole).toString(), QStringLiteral("new"));

        // An unchanged list changes nothing; another list resets.
        m.setDevices(m.devices());
        QCOMPARE(changed.count(), 1);
        // The ids now differ in number and order, so the model resets, and the row count falling
        // from 3 to 2 fires countChanged a second time.
        m.setDevices({device(3, 5), device(1, 0)});
        QCOMPARE(reset.count(), 1);
        QCOMPARE(ids(m.devices()), (QList<qint64>{3, 1}));
        QCOMPARE(count.count(), 2);
        m.setDevices({});
        QCOMPARE(m.rowCount(), 0);
    }

    void roomList()
    {
        RoomListModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The tab key is built from the room id, so room 4 maps to "roomtab_4_" and room 0 to
        // "roomtab_0_".
        m.setRooms({RoomModel{0, QStringLiteral("全部")}, RoomModel{4, QStringLiteral("客厅")}});
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(m.index(1).data(RoomListModel::IdRole).toLongLong(), 4);
        QCOMPARE(m.index(1).data(RoomListModel::RoomNameRole).toString(), QStringLiteral("客厅"));
        QCOMPARE(m.index(1).data(RoomListModel::TabKeyRole).toString(), QStringLiteral("roomtab_4_"));
        QCOMPARE(m.index(0).data(RoomListModel::TabKeyRole).toString(), QStringLiteral("roomtab_0_"));
        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        // An identical room list causes no reset; the shorter list after it causes one.
        m.setRooms(m.rooms());
        QCOMPARE(reset.count(), 0);
        m.setRooms({RoomModel{0, QStringLiteral("全部")}});
        QCOMPARE(reset.count(), 1);
    }

    void roomRows_data()
    {
        QTest::addColumn<QString>("tabKey");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<QList<qint64>>>("rows");
        // The fixture has devices 1 to 5 in rooms 0, 5, 5, 7 and 5. The room-0 tab shows all five,
        // including device 4 from room 7, cut into rows of `columns`: with 2 that is
        // {1,2},{3,4},{5}.
        QTest::newRow("all, 2 columns") << QStringLiteral("roomtab_0_") << 2
                                        << QList<QList<qint64>>{{1, 2}, {3, 4}, {5}};
        QTest::newRow("all, 3 columns") << QStringLiteral("roomtab_0_") << 3 << QList<QList<qint64>>{{1, 2, 3}, {4, 5}};
        // Room 5 holds devices 2, 3 and 5, which gives {2,3},{5}. Room 9 holds none, so it has no
        // rows.
        QTest::newRow("room 5") << QStringLiteral("roomtab_5_") << 2 << QList<QList<qint64>>{{2, 3}, {5}};
        QTest::newRow("empty room") << QStringLiteral("roomtab_9_") << 2 << QList<QList<qint64>>{};
    }

    void roomRows()
    {
        QFETCH(QString, tabKey);
        QFETCH(int, columns);
        QFETCH(QList<QList<qint64>>, rows);
        DeviceListModel list;
        list.setDevices({device(1, 0), device(2, 5), device(3, 5), device(4, 7), device(5, 5)});
        RoomDevicesModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Columns and tab key are set before the source is attached.
        m.setColumns(columns);
        m.setTabKey(tabKey);
        m.setSource(&list);
        QCOMPARE(rowIds(m), rows);
    }

    // A rename redraws the one row it is in; a new device adds a row at the end; removing devices
    // removes rows at the end.
    void roomRowsFollowTheList()
    {
        DeviceListModel list;
        list.setDevices({device(1, 0), device(2, 0), device(3, 0), device(4, 0)});
        RoomDevicesModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.setColumns(2);
        // With no tab key set, all four room-0 devices appear, and 4 devices at 2 per row give 2
        // rows.
        m.setSource(&list);
        QCOMPARE(m.rowCount(), 2);
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&m, &QAbstractItemModel::modelReset);
        QSignalSpy count(&m, &RoomDevicesModel::deviceCountChanged);

        // List row 3 is device 4. At 2 columns it sits in row 3/2 = 1, so only that row is
        // redrawn, and the device count is unchanged.
        list.setDevice(3, device(4, 0, QStringLiteral("renamed")));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toModelIndex().row(), 1);
        QCOMPARE(count.count(), 0);

        // The fifth device starts row 2, giving one rowsInserted. Rows 0 and 1 are unchanged
        // (device 4 already carries the new name), so dataChanged stays at 1.
        list.setDevices(
            {device(1, 0), device(2, 0), device(3, 0), device(4, 0, QStringLiteral("renamed")), device(6, 0)});
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(m.rowCount(), 3);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(count.count(), 1);

        // Going from five devices to one drops rows 1 and 2 in a single rowsRemoved, without a
        // reset.
        list.setDevices({device(1, 0)});
        QCOMPARE(removed.count(), 1);
        QCOMPARE(rowIds(m), (QList<QList<qint64>>{{1}}));
        QCOMPARE(reset.count(), 0);
        QCOMPARE(m.deviceCount(), 1);

        // More columns: every row holds other devices.
        list.setDevices({device(1, 0), device(2, 0), device(3, 0)});
        // Three devices fill {1,2},{3} at 2 columns. At 3 columns every row's contents change, so
        // the model resets instead of updating rows.
        m.setColumns(3);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(rowIds(m), (QList<QList<qint64>>{{1, 2, 3}}));
    }
};

QTEST_MAIN(TestHomeModels)
#include "tst_homemodels.moc"
