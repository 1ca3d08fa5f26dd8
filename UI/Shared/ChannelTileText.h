#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The texts and the programme share a channel tile shows, from plain values: the caption, the
// second caption line, what assistive technology reads, the artwork's initials and the progress
// of the programme on air. The caller passes the name to show (the user's own name when set);
// the tile never sees the provider's name of a renamed channel.
class ChannelTileText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY namingChanged)
    // The channel's number; 0 or below when it has none (numbers start at 1).
    Q_PROPERTY(int number READ number WRITE setNumber NOTIFY namingChanged)
    // The programme on air, when the caller knows one.
    Q_PROPERTY(bool hasProgramme READ hasProgramme WRITE setHasProgramme NOTIFY programmeChanged)
    Q_PROPERTY(QString programmeTitle READ programmeTitle WRITE setProgrammeTitle NOTIFY programmeChanged)
    // Seconds since 1970 in display time, as ViewClock.now counts them.
    Q_PROPERTY(double programmeStart READ programmeStart WRITE setProgrammeStart NOTIFY progressChanged)
    Q_PROPERTY(double programmeStop READ programmeStop WRITE setProgrammeStop NOTIFY progressChanged)
    Q_PROPERTY(double now READ now WRITE setNow NOTIFY progressChanged)

    Q_PROPERTY(QString caption READ caption NOTIFY namingChanged)
    // The programme's title, or one space so that the line keeps its height.
    Q_PROPERTY(QString detail READ detail NOTIFY programmeChanged)
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY namingChanged)
    Q_PROPERTY(QString accessibleValue READ accessibleValue NOTIFY programmeChanged)
    Q_PROPERTY(QString initials READ initials NOTIFY namingChanged)
    // The elapsed share from 0 to 1; -1 without a programme.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)

public:
    explicit ChannelTileText(QObject *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    int number() const { return m_number; }
    void setNumber(int number);
    bool hasProgramme() const { return m_hasProgramme; }
    void setHasProgramme(bool hasProgramme);
    QString programmeTitle() const { return m_programmeTitle; }
    void setProgrammeTitle(const QString &title);
    double programmeStart() const { return m_programmeStart; }
    void setProgrammeStart(double seconds);
    double programmeStop() const { return m_programmeStop; }
    void setProgrammeStop(double seconds);
    double now() const { return m_now; }
    void setNow(double seconds);

    QString caption() const { return caption(m_number, m_name); }
    QString detail() const;
    QString accessibleName() const { return accessibleName(m_number, m_name); }
    QString accessibleValue() const { return m_hasProgramme ? m_programmeTitle : QString(); }
    QString initials() const { return initials(m_name); }
    double progress() const;

    // Number, two spaces, name; the name alone without a number.
    static QString caption(int number, const QString &name);
    // Number, one space, name; the name alone without a number.
    static QString accessibleName(int number, const QString &name);
    // The first characters of the first two words, upper-cased; "TV" when the name has no word.
    // A word is a run of user-perceived characters that begin with a letter or a number, so an
    // accent written as a combining mark stays with its letter.
    Q_INVOKABLE static QString initials(const QString &name);
    // The largest pixel size, from `largest` down to `smallest`, at which the text fits the box on
    // one line in the family and weight: the size a text shrunk to fit would take, found from the
    // font's metrics without laying the text out at every size tried. A box not yet sized gets
    // `largest`. Main thread only (the answers are kept: tiles of one size ask the same).
    Q_INVOKABLE static int fittingPixelSize(
        const QString &text, const QString &family, int weight, int largest, int smallest, qreal width, qreal height);

Q_SIGNALS:
    // Each output changes with its inputs only: the clock moves every tile's progress each
    // minute, and that alone should not lay out the captions again or tell assistive technology
    // of a new name.
    void namingChanged();
    void programmeChanged();
    void progressChanged();

private:
    template <class T> bool assign(T &field, const T &value);

    QString m_name;
    int m_number = 0;
    bool m_hasProgramme = false;
    QString m_programmeTitle;
    double m_programmeStart = 0;
    double m_programmeStop = 0;
    double m_now = 0;
};
