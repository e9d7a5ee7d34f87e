#include "commands/date_stamps.h"

QLocale DateStamps::RegionalLocale(const QLocale& system) {
    if (system.language() == QLocale::C) {
        return QLocale(QLocale::Russian, QLocale::Russia);
    }
    return system;
}

QString DateStamps::ShortDate(const QDate& date) const {
    return locale_.toString(date, QLocale::ShortFormat);
}

QString DateStamps::Weekday(const QDate& date) const {
    return locale_.dayName(date.dayOfWeek(), QLocale::LongFormat);
}

QString DateStamps::Month(const QDate& date) const {
    // The month on its own, in the form its name has as a heading.
    return locale_.standaloneMonthName(date.month(), QLocale::LongFormat);
}

QString DateStamps::TimeIn(QLocale::FormatType format, const QTime& time) const {
    // The regional time formats without the time zone some of them carry.
    QString pattern = locale_.timeFormat(format);
    pattern.remove(QLatin1Char('t'));
    return time.toString(pattern.trimmed());
}

QString DateStamps::LongTime(const QTime& time) const {
    return TimeIn(QLocale::LongFormat, time);
}

QString DateStamps::ShortTime(const QTime& time) const {
    return TimeIn(QLocale::ShortFormat, time);
}

QString DateStamps::MorningOrEvening(const QTime& time) const {
    return time.hour() < 12 ? QStringLiteral("Сейчас утро") : QStringLiteral("Сейчас вечер");
}

QString DateStamps::Standard(const QDateTime& moment) const {
    QString stamp = ShortDate(moment.date());
    if (moment.time() != QTime(0, 0)) {
        stamp += QLatin1Char(' ') + LongTime(moment.time());
    }
    return stamp;
}

QString DateStamps::FullPhrase(const QDate& date) const {
    // Inside a date the month takes the form it has there ("5 марта").
    return QStringLiteral("Сегодня %1 %2 %3 года, %4")
        .arg(date.day())
        .arg(locale_.monthName(date.month(), QLocale::LongFormat))
        .arg(date.year())
        .arg(Weekday(date));
}
