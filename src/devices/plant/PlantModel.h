#pragma once

#include "messaging/SubDataModel.h"

#include <QColor>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The six readings of a plant sensor's status and the word that rates each: light "sl", soil
// moisture "sm", fertility "f", battery "p" (whole numbers), soil and air temperature "st", "at"
// (texts holding a decimal number). The words are translation keys.
//
// Each reading stands on its own. A reading the status does not carry, or carries as -99, is not
// available: it shows as such, and the others still show. A reading of the wrong type (text for a
// number, a temperature text that is no number) changes nothing: the reading keeps what the
// previous status gave. A model never filled stands for a sensor that has sent nothing yet: every
// value 0, every word "适中" and the battery word "充足", none available.
class PlantModel
{
    Q_GADGET
    QML_VALUE_TYPE(plantModel)
    Q_PROPERTY(int sl MEMBER sl)
    Q_PROPERTY(int sm MEMBER sm)
    Q_PROPERTY(int f MEMBER f)
    Q_PROPERTY(double st MEMBER st)
    Q_PROPERTY(double at MEMBER at)
    Q_PROPERTY(int p MEMBER p)
    Q_PROPERTY(QString sunlightWord MEMBER sunlightWord)
    Q_PROPERTY(QString soilMoistureWord MEMBER soilMoistureWord)
    Q_PROPERTY(QString fertilityWord MEMBER fertilityWord)
    Q_PROPERTY(QString soilTempWord MEMBER soilTempWord)
    Q_PROPERTY(QString airTempWord MEMBER airTempWord)
    Q_PROPERTY(QString powerWord MEMBER powerWord)
    Q_PROPERTY(bool filled MEMBER filled)
public:
    // The readings in the order the screen shows them.
    enum Reading { Light, SoilMoisture, Fertility, SoilTemp, AirTemp, Battery, ReadingCount };
    Q_ENUM(Reading)
    // How good a word's band is: it sets the word's colour.
    enum Tone { Good, Fair, Poor, Unknown };
    Q_ENUM(Tone)

    int sl = 0;
    int sm = 0;
    int f = 0;
    double st = 0;
    double at = 0;
    int p = 0;
    QString sunlightWord = QStringLiteral("适中");
    QString soilMoistureWord = QStringLiteral("适中");
    QString fertilityWord = QStringLiteral("适中");
    QString soilTempWord = QStringLiteral("适中");
    QString airTempWord = QStringLiteral("适中");
    QString powerWord = QStringLiteral("充足");
    // At least one reading is available.
    bool filled = false;

    // The model of a status payload; members of the wrong type keep the previous model's reading.
    static PlantModel fromPayload(const QJsonObject &payload, const PlantModel &previous);
    static PlantModel fromPayload(const QJsonObject &payload);

    Q_INVOKABLE bool available(int reading) const;
    // The value as the screen writes it: "46", "34%", "23.0"; "--" when not available.
    Q_INVOKABLE QString valueText(int reading) const;
    // The word's translation key.
    Q_INVOKABLE QString word(int reading) const;
    Q_INVOKABLE int tone(int reading) const;
    // The card title's translation key.
    Q_INVOKABLE static QString titleKey(int reading);
    // One entry per reading, in screen order: {"reading", "title", "value", "word", "tone",
    // "lightColor", "darkColor", "available"} (title and word are translation keys; the colours
    // are the tone's in the light and the dark theme).
    Q_INVOKABLE QVariantList cards() const;
    // The colour of a tone, for the light or the dark theme.
    Q_INVOKABLE static QColor toneColor(int tone, bool dark);
    // A temperature as the screen writes it: at least one digit after the point (23.0, 23.5).
    static QString temperatureText(double value);

    bool operator==(const PlantModel &) const = default;

private:
    static QString _sunlightTip(int value);
    static QString _soilMoistureTip(int value);
    static QString _fertilityTip(int value);
    static QString _soilTempTip(double value);
    static QString _airTempTip(double value);
    static QString _powerTip(int value);
    static Tone toneOf(int reading, double value);
    void setWord(int reading, const QString &word);

    // Bit per Reading: the reading came with the status.
    quint8 m_available = 0;
};

Q_DECLARE_METATYPE(PlantModel)

// Follows one live-state record and keeps the plant readings of its last status: the home card's
// block makes one, the plant controller has one.
class PlantReadings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SubDataModel *liveState READ liveState WRITE setLiveState NOTIFY liveStateChanged)
    Q_PROPERTY(PlantModel model READ model NOTIFY modelChanged)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY modelChanged)
public:
    explicit PlantReadings(QObject *parent = nullptr);

    SubDataModel *liveState() const { return m_record; }
    void setLiveState(SubDataModel *record);
    PlantModel model() const { return m_model; }
    QVariantList cards() const { return m_model.cards(); }

Q_SIGNALS:
    void liveStateChanged();
    void modelChanged();

private:
    void follow();

    QPointer<SubDataModel> m_record;
    PlantModel m_model;
};
