#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A symbol of the symbol table, fitted into the item and tinted in one colour, and optionally a
// second colour in what the symbol encloses (the check cut out of a filled circle). The picture
// is made on the main thread when symbol, colours or size change, and pictures of the same
// symbol, colours and size are shared, so a list of icons costs one rendering per kind. Both
// colours are one picture, so an icon fades as a whole.
class Icon : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol NOTIFY symbolChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // Transparent (the default) leaves the enclosed parts open.
    Q_PROPERTY(QColor innerColor READ innerColor WRITE setInnerColor NOTIFY innerColorChanged)

public:
    explicit Icon(QQuickItem *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor innerColor() const { return m_innerColor; }
    void setInnerColor(const QColor &color);

    // The picture drawn; null for a symbol the table lacks.
    const QImage &image() const { return m_image; }
    // The symbol's picture at `size` device pixels, every pixel in `color` at the picture's own
    // coverage, with `inner` under the parts that the symbol's shape closes in from every side;
    // null when the table lacks the symbol.
    static QImage tinted(
        const QString &symbol, const QColor &color, const QSize &size, const QColor &inner = Qt::transparent);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void symbolChanged();
    void colorChanged();
    void innerColorChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void updatePolish() override;

private:
    QString m_symbol;
    QColor m_color = Qt::black;
    QColor m_innerColor = Qt::transparent;
    QImage m_image;
};
