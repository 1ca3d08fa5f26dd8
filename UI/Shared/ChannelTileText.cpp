/*
 * Builds a tile's texts and progress on demand from the plain values set on it: no output is
 * stored, so a getter is right after any order of setter calls. Each setter compares first and
 * then signals just the group of outputs its value feeds. Apart from these, fittingPixelSize()
 * measures text for a box and keeps its answers in a table shared by the whole process.
 */
#include "UI/Shared/ChannelTileText.h"

#include "Core/Records/EPGProgramme.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QTextBoundaryFinder>

ChannelTileText::ChannelTileText(QObject *parent)
    : QObject(parent)
{ }

// Stores the value and tells whether it differed, so that a binding writing the same value again
// sends no signal.
template <class T> bool ChannelTileText::assign(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

void ChannelTileText::setName(const QString &name)
{
    if (assign(m_name, name))
        Q_EMIT namingChanged();
}

void ChannelTileText::setNumber(int number)
{
    if (assign(m_number, number))
        Q_EMIT namingChanged();
}

void ChannelTileText::setHasProgramme(bool hasProgramme)
{
    if (!assign(m_hasProgramme, hasProgramme))
        return;
    Q_EMIT programmeChanged();
    // Without a programme there is no progress.
    Q_EMIT progressChanged();
}

void ChannelTileText::setProgrammeTitle(const QString &title)
{
    if (assign(m_programmeTitle, title))
        Q_EMIT programmeChanged();
}

void ChannelTileText::setProgrammeStart(double seconds)
{
    if (assign(m_programmeStart, seconds))
        Q_EMIT progressChanged();
}

void ChannelTileText::setProgrammeStop(double seconds)
{
    if (assign(m_programmeStop, seconds))
        Q_EMIT progressChanged();
}

void ChannelTileText::setNow(double seconds)
{
    if (assign(m_now, seconds))
        Q_EMIT progressChanged();
}

QString ChannelTileText::detail() const
{
    // A programme without a title also gets the space, so an empty guide entry does not collapse
    // the line.
    return m_hasProgramme && !m_programmeTitle.isEmpty() ? m_programmeTitle : QStringLiteral(" ");
}

double ChannelTileText::progress() const
{
    if (!m_hasProgramme)
        return -1;
    // A temporary programme with just its two times set is enough here, and leaves the arithmetic
    // to EPGProgramme.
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

// Walks the name one grapheme at a time, taking the one that opens each word and stopping after
// two. "BBC One HD" gives "BO" and "3sat" gives "3"; the apostrophe in "O'Neil" ends a word, so
// that gives "ON".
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
        // Decoded to a full code point, because a letter outside the basic plane takes two UTF-16
        // units and neither half alone counts as a letter.
        const char32_t first = grapheme.toUcs4().value(0);
        const bool wordCharacter = QChar::isLetterOrNumber(first);
        if (wordCharacter && !inWord) {
            result += grapheme;
            ++words;
        }
        inWord = wordCharacter;
        start = end;
    }
    // Upper-casing can lengthen the text: a leading "ß" becomes "SS".
    return result.isEmpty() ? QStringLiteral("TV") : result.toUpper();
}

int ChannelTileText::fittingPixelSize(
    const QString &text, const QString &family, int weight, int largest, int smallest, qreal width, qreal height)
{
    // QFont needs a pixel size above zero, and a smallest above the largest would turn the search
    // range round.
    smallest = std::max(1, std::min(smallest, largest));
    // Answered before the table is consulted, so boxes still waiting for their layout add no
    // entries.
    if (width <= 0 || height <= 0)
        return largest;
    const auto fits = [&](int pixelSize) {
        QFont font(family);
        font.setWeight(QFont::Weight(weight));
        font.setPixelSize(pixelSize);
        const QFontMetricsF metrics(font);
        return metrics.horizontalAdvance(text) <= width && metrics.height() <= height;
    };
    static QHash<QString, int> known;
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                            .arg(text, family)
                            .arg(weight)
                            .arg(largest)
                            .arg(smallest)
                            .arg(width)
                            .arg(height);
    if (const auto found = known.constFind(key); found != known.cend())
        return *found;
    int fitting = smallest;
    if (fits(largest)) {
        fitting = largest;
    } else {
        // The largest size that fits lies between the smallest (taken even when it does not fit)
        // and one below the largest.
        int low = smallest;
        int high = largest - 1;
        while (low < high) {
            // Rounded up so that the range always shrinks: with 10 and 11 left, rounding down
            // would try 10 again for ever once it fits. From 8 to 19 with 13 the largest that
            // fits, the sizes tried are 14, 11, 12 and 13.
            const int middle = (low + high + 1) / 2;
            if (fits(middle))
                low = middle;
            else
                high = middle - 1;
        }
        fitting = low;
    }
    // Boxes come in a few sizes and names share initials: the table stays small, but a bound
    // keeps a long session's resizing from growing it.
    if (known.size() >= 4096)
        known.clear();
    known.insert(key, fitting);
    return fitting;
}
