#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The rows of one hardware area of the detail screen (each processor, graphics card, disk,
// network adapter, battery; the mainboard with its fans; the operating system). Texts are kept as
// translation keys with their parameters and translated when read, so a change of language
// redraws the rows without waiting for the next message. Rows are replaced in place when their
// number stays the same, so a page keeps its scroll position while figures change every second.
class PcswDetailModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the PC switch controller")
    // Some content has been built: until then the page shows a waiting bar.
    Q_PROPERTY(bool built READ built NOTIFY builtChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    // The mainboard's fan speeds (rpm), shown as gauges under its row.
    Q_PROPERTY(QVariantList fans READ fans NOTIFY fansChanged)
public:
    struct Row
    {
        QString title;
        bool titleIsKey = false;
        QString subtitleKey; // "" hides the bar and the subtitle
        QVariantMap params;  // booleans read as "是" / "否"
        QString value;
        QString unit;
        double fraction = 0;
        bool networkStyle = false;
        bool temperatureColouring = false;
        bool batteryColouring = false;
        bool warning = false;
        bool operator==(const Row &) const = default;
    };
    enum Roles {
        TitleRole = Qt::UserRole + 1,
        SubtitleRole,
        ValueRole,
        UnitRole,
        FractionRole,
        NetworkStyleRole,
        TemperatureColouringRole,
        BatteryColouringRole,
        WarningRole,
        ValueToneRole,
        BarToneRole,
    };

    explicit PcswDetailModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool built() const { return m_built; }
    QVariantList fans() const { return m_fans; }
    const QList<Row> &rows() const { return m_rows; }
    // Replaces the content; an empty list keeps what was there.
    void setRows(const QList<Row> &rows);
    void setFans(const QVariantList &fans);
    // The subtitle as shown in the current language.
    static QString subtitleOf(const Row &row);

    // Colour rules of a row, as tone names "green", "orange" and "red" (the screen maps them to
    // the theme's accents). The bar: orange from 0.9 to below 1, red from 1, green otherwise.
    Q_INVOKABLE static QString barTone(double fraction);
    // The value: a temperature "/" keeps the bar's tone, "_" counts as 0; 100 or more red, 82 to
    // below 100 orange, green below. A charge level: below 20 red, below 50 orange, else green.
    Q_INVOKABLE static QString valueTone(const QString &value, double fraction, bool temperature, bool battery);
    // A fan gauge: red from 2500 rpm, the primary colour below.
    Q_INVOKABLE static bool fanHot(double rpm) { return rpm >= 2500; }

Q_SIGNALS:
    void builtChanged();
    void countChanged();
    void fansChanged();

private:
    void retranslate();
    QList<Row> m_rows;
    QVariantList m_fans;
    bool m_built = false;
};
