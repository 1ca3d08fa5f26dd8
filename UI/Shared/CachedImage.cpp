#include "UI/Shared/CachedImage.h"

#include "UI/Shared/ImageLoader.h"

#include <QPainter>
#include <QPainterPath>
#include <QQmlContext>
#include <QQmlEngine>

namespace {

std::optional<Url> parsed(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return Url::parse(text);
}

// Paints the item again, once there is something to paint.
void repaint(QQuickItem *item)
{
    if (item->flags() & QQuickItem::ItemHasContents)
        item->update();
}

} // namespace

CachedImage::CachedImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    // Without a picture there is nothing to paint, and a painted item holds a backing image and
    // a texture of its size from its first frame on: a list of tiles showing their placeholders
    // would hold one pair each. The first picture turns painting on.
    setFlag(ItemHasContents, false);
}

CachedImage::~CachedImage()
{
    // A load under way holds this item weakly and finds it gone.
    ++m_generation;
}

void CachedImage::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
    Q_EMIT urlChanged();
    if (isComponentComplete())
        restartLoad();
}

void CachedImage::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius + 1, m_radius + 1))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    repaint(this);
}

void CachedImage::setContentMode(ContentMode mode)
{
    if (mode == m_contentMode)
        return;
    m_contentMode = mode;
    Q_EMIT contentModeChanged();
    repaint(this);
}

void CachedImage::setMaxPixel(int maxPixel)
{
    if (maxPixel == m_maxPixel)
        return;
    m_maxPixel = maxPixel;
    Q_EMIT maxPixelChanged();
}

void CachedImage::setInterpolation(Interpolation interpolation)
{
    if (interpolation == m_interpolation)
        return;
    m_interpolation = interpolation;
    setAntialiasing(interpolation != Interpolation::none);
    Q_EMIT interpolationChanged();
    repaint(this);
}

void CachedImage::setPlaceholder(QQmlComponent *placeholder)
{
    if (placeholder == m_placeholder)
        return;
    m_placeholder = placeholder;
    if (m_placeholderItem) {
        m_placeholderItem->deleteLater();
        m_placeholderItem = nullptr;
    }
    Q_EMIT placeholderChanged();
    if (isComponentComplete())
        updatePlaceholder();
}

void CachedImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    // The picture already decoded shows from the first frame, without a load.
    if (const auto address = parsed(m_url))
        setImage(ImageLoader::shared().cachedImage(*address, m_maxPixel));
    updatePlaceholder();
    restartLoad();
}

void CachedImage::restartLoad()
{
    load(QPointer<CachedImage>(this), ++m_generation);
}

QCoro::Task<> CachedImage::load(QPointer<CachedImage> self, quint64 generation)
{
    const auto address = parsed(self->m_url);
    if (!address) {
        self->setImage({});
        co_return;
    }
    const int maxPixel = self->m_maxPixel;
    ImageLoader &loader = ImageLoader::shared();
    if (self->hasImage() && !loader.cachedImage(*address, maxPixel).isNull())
        co_return;
    QImage image = co_await loader.image(*address, maxPixel);
    if (!self || self->m_generation != generation)
        co_return;
    self->setImage(std::move(image));
}

void CachedImage::setImage(QImage image)
{
    if (image.isNull() && m_image.isNull())
        return;
    m_image = std::move(image);
    if (!m_image.isNull())
        setFlag(ItemHasContents);
    Q_EMIT imageChanged();
    updatePlaceholder();
    repaint(this);
}

void CachedImage::updatePlaceholder()
{
    if (hasImage()) {
        if (m_placeholderItem) {
            m_placeholderItem->deleteLater();
            m_placeholderItem = nullptr;
        }
        return;
    }
    if (m_placeholderItem || !m_placeholder)
        return;
    QQmlContext *context = QQmlEngine::contextForObject(this);
    QObject *made = m_placeholder->beginCreate(context ? context : m_placeholder->creationContext());
    auto *item = qobject_cast<QQuickItem *>(made);
    if (!item) {
        delete made;
        return;
    }
    item->setParentItem(this);
    item->setParent(this);
    m_placeholder->completeCreate();
    item->setSize(size());
    // The placeholder covers the view as the picture would.
    connect(this, &QQuickItem::widthChanged, item, [this, item] { item->setWidth(width()); });
    connect(this, &QQuickItem::heightChanged, item, [this, item] { item->setHeight(height()); });
    m_placeholderItem = item;
}

void CachedImage::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QSizeF frame(width(), height());
    QSizeF drawn = QSizeF(m_image.size());
    drawn.scale(frame, m_contentMode == ContentMode::fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF target(QPointF((frame.width() - drawn.width()) / 2, (frame.height() - drawn.height()) / 2), drawn);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, m_interpolation != Interpolation::none);
    // The corners round the picture as shown (a fitted picture may not reach the frame's).
    const QRectF shown = target.intersected(QRectF(QPointF(0, 0), frame));
    if (m_radius > 0) {
        QPainterPath corners;
        corners.addRoundedRect(shown, m_radius, m_radius);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setClipPath(corners);
    } else {
        painter->setClipRect(shown);
    }
    painter->drawImage(target, m_image);
}
