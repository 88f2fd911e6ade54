#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

class MQTTState;
class QQmlEngine;
class QJSEngine;

// The last 30 minutes of every PC's summary figures while the application runs: one bounded ring
// per device, fed by every "PC2M" summary that arrives, whether or not a screen is open. A
// summary's figures are the processor, graphics, memory and disk loads, the processor, graphics,
// disk and mainboard temperatures, and the upload and download speeds; a figure the message does
// not carry (or carries as -99) is kept as a gap.
class PcTelemetryHistory : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PcHistory)
    QML_SINGLETON
public:
    enum Figure {
        CpuLoad,
        GpuLoad,
        RamLoad,
        HddLoad,
        CpuTemp,
        GpuTemp,
        HddTemp,
        BoardTemp,
        Upload,
        Download,
        FigureCount
    };
    Q_ENUM(Figure)

    static constexpr qint64 kWindowMs = 30 * 60 * 1000;
    // Room for the window at up to two summaries a second; older samples are overwritten.
    static constexpr int kCapacity = 3600;

    struct Sample
    {
        qint64 ms = 0;
        std::array<float, FigureCount> values{};
    };

    static PcTelemetryHistory *instance();
    static PcTelemetryHistory *create(QQmlEngine *, QJSEngine *);

    // Follows every message of the device message state (once per state).
    Q_INVOKABLE void watch(MQTTState *state);
    // One summary message of a device, at a time in milliseconds; other messages are ignored.
    void add(const QString &uuid, const QJsonObject &message, qint64 ms);
    // Where "now" comes from for the chart's window (tests); the default is the system clock.
    void setClock(std::function<qint64()> clock);
    void clear();

    // The samples of a device within the window, oldest first.
    QList<Sample> samples(const QString &uuid) const;
    Q_INVOKABLE int count(const QString &uuid) const;
    // Bytes held by the rings (the benchmark's figure).
    qsizetype memoryBytes() const;

    // [{"figure", "title" (translation key), "unit"}] in figure order.
    Q_INVOKABLE static QVariantList figures();
    Q_INVOKABLE static QString figureKey(int figure);
    // The chart of one figure in a width x height box: x over the last 30 minutes, y from 0 to
    // the scale's top; gaps split nothing (the line joins the figures it has).
    Q_INVOKABLE QList<QPointF> points(const QString &uuid, int figure, double width, double height) const;
    // {"count", "min", "max", "last", "top"} of one figure within the window.
    Q_INVOKABLE QVariantMap summary(const QString &uuid, int figure) const;
    // The figure's series as RFC 4180 text: a header "timestamp,figure,value", then one record per
    // sample (ISO 8601 UTC time, the figure's name, the value), lines ended by CRLF.
    QByteArray csv(const QString &uuid, int figure) const;
    // Writes csv() to a local file the user picked; answers whether it was written.
    Q_INVOKABLE bool exportCsv(const QString &uuid, int figure, const QUrl &file) const;

Q_SIGNALS:
    void changed(const QString &uuid);

private:
    explicit PcTelemetryHistory(QObject *parent = nullptr);
    struct Ring
    {
        std::vector<Sample> samples; // grows to kCapacity, then wraps
        int head = 0;                // next slot once full
    };
    double top(const QString &uuid, int figure) const;

    QHash<QString, Ring> m_rings;
    QList<QPointer<MQTTState>> m_watched;
    std::function<qint64()> m_clock;
};
