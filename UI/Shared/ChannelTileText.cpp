#include "UI/Shared/ChannelTileText.h"

#include "Core/Records/EPGProgramme.h"

#include <QTextBoundaryFinder>

ChannelTileText::ChannelTileText(QObject *parent)
    : QObject(parent)
{ }

template <class T> void ChannelTileText::assign(T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT changed();
}

void ChannelTileText::setName(const QString &name)
{
    assign(m_name, name);
}

void ChannelTileText::setNumber(int number)
{
    assign(m_number, number);
}

void ChannelTileText::setHasProgramme(bool hasProgramme)
{
    assign(m_hasProgramme, hasProgramme);
}

void ChannelTileText::setProgrammeTitle(const QString &title)
{
    assign(m_programmeTitle, title);
}

void ChannelTileText::setProgrammeStart(double seconds)
{
    assign(m_programmeStart, seconds);
}

void ChannelTileText::setProgrammeStop(double seconds)
{
    assign(m_programmeStop, seconds);
}

void ChannelTileText::setNow(double seconds)
{
    assign(m_now, seconds);
}

QString ChannelTileText::detail() const
{
    return m_hasProgramme && !m_programmeTitle.isEmpty() ? m_programmeTitle : QStringLiteral(" ");
}

double ChannelTileText::progress() const
{
    if (!m_hasProgramme)
        return -1;
    EPGProgramme programme;
    programme.start = Instant(m_programmeStart);
    programme.stop = Instant(m_programmeStop);
    return programme.progress(Instant(m_now));
}

QString ChannelTileText::caption(int number, const QString &name)
{
    return number > 0 ? QString::number(number) + QStringLiteral("  ") + name : name;
}

QString ChannelTileText::accessibleName(int number, const QString &name)
{
    return number > 0 ? QString::number(number) + QLatin1Char(' ') + name : name;
}

QString ChannelTileText::initials(const QString &name)
{
    QString result;
    int words = 0;
    bool inWord = false;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    qsizetype start = 0;
    while (words < 2 && start < name.size()) {
        qsizetype end = graphemes.toNextBoundary();
        if (end < 0)
            end = name.size();
        const QStringView grapheme = QStringView(name).mid(start, end - start);
        const char32_t first = grapheme.toUcs4().value(0);
        const bool wordCharacter = QChar::isLetterOrNumber(first);
        if (wordCharacter && !inWord) {
            result += grapheme;
            ++words;
        }
        inWord = wordCharacter;
        start = end;
    }
    return result.isEmpty() ? QStringLiteral("TV") : result.toUpper();
}
