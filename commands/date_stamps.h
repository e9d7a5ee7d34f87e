#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Where the stamps take the time from; tests give a fixed one.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0;
};

class SystemClock : public Clock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

// The date and time stamps, in the regional formats and names read at start-up.
class DateStamps {
public:
    explicit DateStamps(QLocale locale) : locale_(std::move(locale)) {}

    // The formats and names the stamps take: the system's regional settings, or, where there are
    // none at all (the C or POSIX locale), those of Russian, the language of the program.
    static QLocale RegionalLocale(const QLocale& system);

    QString ShortDate(const QDate& date) const;  // "ddddd"
    QString Weekday(const QDate& date) const;    // "dddd"
    QString Month(const QDate& date) const;      // "mmmm"
    QString LongTime(const QTime& time) const;   // "tt"
    QString ShortTime(const QTime& time) const;  // "t"
    QString MorningOrEvening(const QTime& time) const;
    // The short date, and the long time unless it is exactly midnight.
    QString Standard(const QDateTime& moment) const;
    // "Сегодня 5 марта 2004 года, пятница".
    QString FullPhrase(const QDate& date) const;

private:
    QString TimeIn(QLocale::FormatType format, const QTime& time) const;

    QLocale locale_;
};
