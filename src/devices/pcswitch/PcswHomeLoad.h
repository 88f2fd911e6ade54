#pragma once

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>

class HomeController;
class SubDataModel;
class QQmlEngine;
class QJSEngine;

// What the power-switch card's home block shows. The PC load figures of the card's status, or of
// the PC client's summary, are kept in the home controller's load maps with the time they came;
// the block shows them while they are at most 2 seconds old and the power button otherwise.
class PcswHomeLoad : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PcswHome)
    QML_SINGLETON
public:
    static PcswHomeLoad *instance();
    static PcswHomeLoad *create(QQmlEngine *, QJSEngine *);

    // Where "now" comes from (tests drive simulated time), in milliseconds since 1970.
    void setClock(std::function<qint64()> clock);

    // Takes the load figures of the record's latest message into the controller's load maps, then
    // answers {"mode": "offline" | "power" | "load" | "loadHdd", "offlineKey", "offlineTone",
    // "pcOn", "cpu", "ram", "hddLoad", "hddTotal" (text), "hddWarn"}.
    Q_INVOKABLE QVariantMap view(HomeController *home, SubDataModel *record) const;
    // The load colour by fraction: "orange" from 0.9 to below 1, "red" from 1, else "primary".
    Q_INVOKABLE static QString loadTone(double fraction);
    // The detail rows' colour rules (PcswDetailModel), for the screens.
    Q_INVOKABLE static QString barTone(double fraction);
    Q_INVOKABLE static QString valueTone(const QString &value, double fraction, bool temperature, bool battery);
    Q_INVOKABLE static bool fanHot(double rpm);

private:
    explicit PcswHomeLoad(QObject *parent = nullptr);
    std::function<qint64()> m_clock;
};
