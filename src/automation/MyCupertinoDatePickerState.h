#pragma once

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The state of the wheel date-time picker: the chosen year, month, day, hour, minute and second,
// the wheels that columnFormat asks for, the entries of each wheel, and the month length that
// follows the chosen year and month. Every choice reports the chosen date-time written
// "yyyy-MM-dd HH:mm" (seconds are chosen but not reported).
//
// Wheel names: "year", "month", "day", "hours", "min", "sec" (letters y, M, d, H, m, s of
// columnFormat; other characters are ignored).
class MyCupertinoDatePickerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDateTime initial READ initial WRITE setInitial NOTIFY initialChanged)
    Q_PROPERTY(int minYear READ minYear WRITE setMinYear NOTIFY yearsChanged)
    // The year wheel offers minYear up to maxYear - 1.
    Q_PROPERTY(int maxYear READ maxYear WRITE setMaxYear NOTIFY yearsChanged)
    Q_PROPERTY(QString columnFormat READ columnFormat WRITE setColumnFormat NOTIFY columnsChanged)
    Q_PROPERTY(QVariantMap unitLabels READ unitLabels WRITE setUnitLabels NOTIFY labelsChanged)
    Q_PROPERTY(QVariantMap monthNames READ monthNames WRITE setMonthNames NOTIFY labelsChanged)
    Q_PROPERTY(QStringList columns READ columns NOTIFY columnsChanged)
    Q_PROPERTY(int yeardi READ yeardi NOTIFY yearsChanged)
    Q_PROPERTY(int daysInMonth READ daysInMonth NOTIFY daysInMonthChanged)
    Q_PROPERTY(int year READ year NOTIFY chosenChanged)
    Q_PROPERTY(int month READ month NOTIFY chosenChanged)
    Q_PROPERTY(int day READ day NOTIFY chosenChanged)
    Q_PROPERTY(int hour READ hour NOTIFY chosenChanged)
    Q_PROPERTY(int minute READ minute NOTIFY chosenChanged)
    Q_PROPERTY(int second READ second NOTIFY chosenChanged)
public:
    explicit MyCupertinoDatePickerState(QObject *parent = nullptr);

    QDateTime initial() const { return m_initial; }
    void setInitial(const QDateTime &initial);
    int minYear() const { return m_minYear; }
    void setMinYear(int year);
    int maxYear() const { return m_maxYear; }
    void setMaxYear(int year);
    QString columnFormat() const { return m_columnFormat; }
    void setColumnFormat(const QString &format);
    QVariantMap unitLabels() const { return m_unitLabels; }
    void setUnitLabels(const QVariantMap &labels);
    QVariantMap monthNames() const { return m_monthNames; }
    void setMonthNames(const QVariantMap &names);

    QStringList columns() const;
    int yeardi() const { return qMax(0, m_maxYear - m_minYear); }
    int daysInMonth() const { return m_daysInMonth; }
    int year() const { return m_year; }
    int month() const { return m_month; }
    int day() const { return m_day; }
    int hour() const { return m_hour; }
    int minute() const { return m_minute; }
    int second() const { return m_second; }

    // The unit word written after a wheel's values, after the defaults and the given labels.
    Q_INVOKABLE QString unitWord(const QString &wheel) const;
    // The name of a month 1..12 after the defaults and the given names.
    Q_INVOKABLE QString monthName(int month) const;
    Q_INVOKABLE int entryCount(const QString &wheel) const;
    Q_INVOKABLE QString entryText(const QString &wheel, int index) const;
    // The entry of the chosen value (where the wheel stands).
    Q_INVOKABLE int currentIndex(const QString &wheel) const;
    // Choosing entry index of a wheel; reports the chosen date-time.
    Q_INVOKABLE void choose(const QString &wheel, int index);
    Q_INVOKABLE QString dateTimeToString() const;

    // Days of a month of the Gregorian calendar.
    static int _getLeapYear(int year, int month);

Q_SIGNALS:
    void initialChanged();
    void yearsChanged();
    void columnsChanged();
    void labelsChanged();
    void daysInMonthChanged();
    void chosenChanged();
    // The day wheel has to stand at another entry (the month got shorter than the chosen day).
    void dayWheelMoved(int index);
    // The chosen date-time, "yyyy-MM-dd HH:mm".
    void dateTimeChanged(const QString &text);

private:
    void followMonthLength();

    QDateTime m_initial;
    int m_minYear = 2000;
    int m_maxYear = 2100;
    QString m_columnFormat = QStringLiteral("y-M-d H:m");
    QVariantMap m_unitLabels;
    QVariantMap m_monthNames;
    bool m_unitLabelsGiven = false;
    bool m_monthNamesGiven = false;
    int m_year = 2000;
    int m_month = 1;
    int m_day = 1;
    int m_hour = 0;
    int m_minute = 0;
    int m_second = 0;
    int m_daysInMonth = 31;
};
