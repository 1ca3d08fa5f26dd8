/*
 * Draws a named symbol in two stages: the setters, a new size, a new scene or a new pixel ratio
 * only request a polish, and updatePolish then makes the picture that paint draws. The work is
 * done in tinted, which looks up the symbol's file, tries the shared cache, and otherwise renders
 * the SVG, recolours it and has withInner fill the enclosed parts. Pictures are measured in device
 * pixels, so the item's size is first multiplied by the window's ratio.
 */
#include "UI/Theme/Icon.h"

#include "Core/Runtime/Log.h"
#include "UI/Theme/SymbolTable.h"

#include <QCache>
#include <QPainter>
#include <QQuickWindow>
#include <QSet>
#include <QSvgRenderer>

#include <vector>

namespace {

// Pictures are made and looked up on the main thread only (updatePolish).
QCache<QString, QImage> &pictures()
{
    // The limit counts bytes, as tinted passes each picture's size as its cost. An icon of 20 by
    // 20 at ratio 2 takes 40 * 40 * 4 = 6400 bytes, so about 655 of them fit before the least
    // recently used go.
    static QCache<QString, QImage> cache(4 * 1024 * 1024);
    return cache;
}

// Puts `inner` under every pixel that the outside cannot reach: from the picture's edge, a way
// through pixels the symbol does not fully cover ends at the symbol's closed outlines.
QImage withInner(const QImage &picture, const QColor &inner)
{
    const int width = picture.width();
    const int height = picture.height();
    std::vector<bool> outside(std::size_t(width) * std::size_t(height), false);
    std::vector<QPoint> pending;
    // Marks a pixel before queueing it, so each is queued at most once and the loop below ends.
    // Fully opaque pixels stop the walk; the soft pixels on a shape's outer edge still count as
    // outside and get no fill.
    auto reach = [&](int x, int y) {
        const std::size_t index = std::size_t(y) * std::size_t(width) + std::size_t(x);
        if (outside[index] || qAlpha(picture.pixel(x, y)) == 255)
            return;
        outside[index] = true;
        pending.emplace_back(x, y);
    };
    // Every border pixel is a start, because the symbol may touch the edge and cut the outside
    // into separate regions.
    for (int x = 0; x < width; ++x) {
        reach(x, 0);
        reach(x, height - 1);
    }
    for (int y = 0; y < height; ++y) {
        reach(0, y);
        reach(width - 1, y);
    }
    while (!pending.empty()) {
        const QPoint point = pending.back();
        pending.pop_back();
        if (point.x() > 0)
            reach(point.x() - 1, point.y());
        if (point.x() < width - 1)
            reach(point.x() + 1, point.y());
        if (point.y() > 0)
            reach(point.x(), point.y() - 1);
        if (point.y() < height - 1)
            reach(point.x(), point.y() + 1);
    }
    QImage result(picture.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    // The result's format stores premultiplied colours, and the loop writes raw pixels: white at
    // alpha 128 becomes 128 in all four channels.
    const QRgb fill = qPremultiply(inner.rgba());
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (!outside[std::size_t(y) * std::size_t(width) + std::size_t(x)])
                line[x] = fill;
        }
    }
    // Drawn over the fill, the soft inner edges of the symbol blend into the inner colour instead
    // of leaving a see-through seam.
    QPainter painter(&result);
    painter.drawImage(0, 0, picture);
    painter.end();
    return result;
}

} // namespace

Icon::Icon(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setImplicitSize(20, 20);
}

void Icon::setSymbol(const QString &symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    Q_EMIT symbolChanged();
    polish();
}

void Icon::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    polish();
}

void Icon::setInnerColor(const QColor &color)
{
    if (m_innerColor == color)
        return;
    m_innerColor = color;
    Q_EMIT innerColorChanged();
    polish();
}

QImage Icon::tinted(const QString &symbol, const QColor &color, const QSize &size, const QColor &inner)
{
    const QString path = SymbolTable::shared().path(symbol);
    if (path.isEmpty() || size.isEmpty())
        return {};
    // Everything that changes the picture belongs in the key. All fully transparent inner colours
    // become 0, since they give the same picture.
    const QString key = QStringLiteral("%1|%2x%3|%4|%5")
                            .arg(symbol)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(color.rgba())
                            .arg(inner.alpha() == 0 ? 0 : inner.rgba());
    if (const QImage *picture = pictures().object(key))
        return *picture;

    QSvgRenderer renderer(path);
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // Keeps the proportions and centres the rest: a symbol of 10 by 20 in 40 by 40 pixels becomes
    // 20 by 40, starting at x = 10.
    const QSizeF fitted = QSizeF(renderer.defaultSize()).scaled(QSizeF(size), Qt::KeepAspectRatio);
    renderer.render(
        &painter, QRectF(QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted));
    // The set's shapes are black: the colour takes over their coverage.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(picture.rect(), color);
    // The painter must let go of the picture before withInner reads it and the result replaces it.
    painter.end();
    if (inner.alpha() > 0)
        picture = withInner(picture, inner);
    // The cache owns its own QImage and may delete it at once if it exceeds the limit, so the
    // caller gets the local one; both share their pixels.
    pictures().insert(key, new QImage(picture), int(picture.sizeInBytes()));
    return picture;
}

void Icon::paint(QPainter *painter)
{
    if (!m_image.isNull())
        painter->drawImage(boundingRect(), m_image);
}

void Icon::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        polish();
}

void Icon::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    // Both changes can alter the ratio that updatePolish reads from the window, even when the
    // item's size stays the same.
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        polish();
}

void Icon::updatePolish()
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (size() * ratio).toSize();
    QImage next = tinted(m_symbol, m_color, pixels, m_innerColor);
    // A null picture also comes from an empty size, which is normal during layout, so the table is
    // asked again before warning. Each missing name is logged once per process.
    if (next.isNull() && !m_symbol.isEmpty() && SymbolTable::shared().path(m_symbol).isEmpty()) {
        static QSet<QString> reported;
        if (!reported.contains(m_symbol)) {
            reported.insert(m_symbol);
            qCWarning(logApp) << "Symbol fehlt in der Symboltabelle:" << m_symbol;
        }
    }
    m_image = std::move(next);
    update();
}
