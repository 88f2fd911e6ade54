#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <utility>

// A value or the reason there is none. Decoders of outside input answer one of these, so a
// malformed answer reaches the caller as a value, never as a crash or a silent default.
template<typename T>
class Result
{
public:
    Result(T value)
        : m_value(std::move(value))
    {}
    static Result failure(QString error)
    {
        Result r{T{}};
        r.m_error = error.isEmpty() ? QStringLiteral("error") : std::move(error);
        return r;
    }

    bool ok() const { return m_error.isEmpty(); }
    explicit operator bool() const { return ok(); }
    // The decoded value; a default value when !ok().
    const T &value() const & { return m_value; }
    T &value() & { return m_value; }
    T &&value() && { return std::move(m_value); }
    const T &operator*() const & { return m_value; }
    const T *operator->() const { return &m_value; }
    const QString &error() const { return m_error; }

private:
    T m_value;
    QString m_error;
};

// Decodes every element of a JSON list with T::fromJson; the first bad element fails the whole list
// (its index is named in the error).
template<typename T>
Result<QList<T>> decodeList(const QJsonValue &value, const QString &what)
{
    if (value.isNull() || value.isUndefined())
        return QList<T>{};
    if (!value.isArray())
        return Result<QList<T>>::failure(what + QStringLiteral(": expected a list"));
    QList<T> out;
    const QJsonArray list = value.toArray();
    out.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonValue element = list.at(i);
        if (!element.isObject())
            return Result<QList<T>>::failure(QStringLiteral("%1[%2]: expected a map").arg(what).arg(i));
        Result<T> one = T::fromJson(element.toObject());
        if (!one)
            return Result<QList<T>>::failure(QStringLiteral("%1[%2]: %3").arg(what).arg(i).arg(one.error()));
        out.append(std::move(one).value());
    }
    return out;
}
