#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The pages of the list editor, in the order of its page picker.
class ListEditorPage
{
public:
    enum Value { categories, channels, home };

    constexpr ListEditorPage(Value value)
        : m_value(value)
    { }

    constexpr Value value() const { return m_value; }

    QString rawValue() const;
    // None for a text that names no page.
    static std::optional<ListEditorPage> fromRawValue(QStringView rawValue);
    static QList<ListEditorPage> allCases();
    // The picker's title.
    QString title() const;

    friend constexpr bool operator==(ListEditorPage, ListEditorPage) = default;

private:
    Value m_value;
};
