/*
 * Draws another item's texture on triangles that fill a rounded rectangle, so nothing is painted
 * beyond the corner arcs. The setters store source and radius and ask for an update;
 * updatePaintNode() then makes or reuses one node, gives it the source's texture provider and
 * writes the vertices that outline() leads to. The node fetches the texture again in preprocess(),
 * so one replaced between two updates of the item still reaches the material.
 */
#include "UI/Multiview/RoundedLayerEffect.h"

#include <QSGGeometryNode>
#include <QSGTextureMaterial>
#include <QSGTextureProvider>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// Draws the provider's current texture; the layer renders into it only when a consumer asks, and
// may make a new texture when its size changes, so both happen before every frame.
class RoundedTextureNode : public QSGGeometryNode
{
public:
    explicit RoundedTextureNode(int vertexCount)
        : m_geometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), vertexCount)
    {
        // Fans are no primitive of every graphics API: plain triangles from the middle.
        m_geometry.setDrawingMode(QSGGeometry::DrawTriangles);
        // Geometry and material are members of the node and the ownership flags stay unset, so the
        // node's destructor does not delete them a second time.
        setGeometry(&m_geometry);
        m_material.setFiltering(QSGTexture::Linear);
        setMaterial(&m_material);
        // Without this flag the renderer would not call preprocess() before a frame.
        setFlag(UsePreprocess);
    }

    void setProvider(QSGTextureProvider *provider) { m_provider = provider; }

    void preprocess() override
    {
        QSGTexture *texture = m_provider ? m_provider->texture() : nullptr;
        if (auto *dynamic = qobject_cast<QSGDynamicTexture *>(texture))
            dynamic->updateTexture();
        if (texture != m_material.texture()) {
            m_material.setTexture(texture);
            markDirty(DirtyMaterial);
        }
    }

    QSGGeometry m_geometry;

private:
    QSGTextureMaterial m_material;
    QPointer<QSGTextureProvider> m_provider;
};

} // namespace

RoundedLayerEffect::RoundedLayerEffect(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void RoundedLayerEffect::setSource(QObject *source)
{
    auto *item = qobject_cast<QQuickItem *>(source);
    if (m_source == item)
        return;
    m_source = item;
    Q_EMIT sourceChanged();
    update();
}

void RoundedLayerEffect::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

QList<QPointF> RoundedLayerEffect::outline(QSizeF size, qreal radius)
{
    // A 100 by 40 item with radius 30 gets 20. The clamp needs a size that is not negative, or its
    // upper bound would fall below 0.
    const qreal r = std::clamp(radius, qreal(0), std::min(size.width(), size.height()) / 2);
    // The centres of the corner arcs, clockwise from the top left, with the angle each arc starts at.
    const std::array<std::pair<QPointF, qreal>, 4> corners { {
        { QPointF(r, r), std::numbers::pi },
        { QPointF(size.width() - r, r), 1.5 * std::numbers::pi },
        { QPointF(size.width() - r, size.height() - r), 0 },
        { QPointF(r, size.height() - r), 0.5 * std::numbers::pi },
    } };
    QList<QPointF> points;
    points.reserve(4 * (kSegments + 1));
    for (const auto &[centre, start] : corners) {
        // Both ends of an arc are included, so 8 pieces give 9 points; the straight sides arise
        // where one arc's last point joins the next one's first.
        for (int step = 0; step <= kSegments; ++step) {
            // With y pointing down, growing angles run clockwise: the first arc goes from (0, r)
            // at pi to (r, 0) at 1.5 pi.
            const qreal angle = start + 0.5 * std::numbers::pi * step / kSegments;
            points.append(centre + QPointF(r * std::cos(angle), r * std::sin(angle)));
        }
    }
    return points;
}

QSGNode *RoundedLayerEffect::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    QSGTextureProvider *provider = m_source && m_source->isTextureProvider() ? m_source->textureProvider() : nullptr;
    if (!provider || width() <= 0 || height() <= 0) {
        delete old;
        return nullptr;
    }
    const QList<QPointF> points = outline(size(), m_radius);
    // One triangle from the middle to each side of the outline.
    const int vertexCount = 3 * int(points.size());
    // outline() returns 36 points for whatever size, so a reused node already has the right 108
    // vertices.
    auto *node = static_cast<RoundedTextureNode *>(old);
    if (!node)
        node = new RoundedTextureNode(vertexCount);
    node->setProvider(provider);
    // Brings the texture up to date now, because its sub-rectangle is read just below.
    node->preprocess();
    QSGTexture *texture = provider->texture();
    const QRectF sub = texture ? texture->normalizedTextureSubRect() : QRectF(0, 0, 1, 1);
    auto vertex = [&](QPointF point) {
        QSGGeometry::TexturedPoint2D v;
        v.set(float(point.x()), float(point.y()), float(sub.x() + sub.width() * point.x() / width()),
            float(sub.y() + sub.height() * point.y() / height()));
        return v;
    };
    QSGGeometry::TexturedPoint2D *vertices = node->m_geometry.vertexDataAsTexturedPoint2D();
    const QSGGeometry::TexturedPoint2D middle = vertex(QPointF(width() / 2, height() / 2));
    for (qsizetype index = 0; index < points.size(); ++index) {
        vertices[3 * index] = middle;
        vertices[3 * index + 1] = vertex(points.at(index));
        // The modulo closes the outline: point 35 is joined to point 0.
        vertices[3 * index + 2] = vertex(points.at((index + 1) % points.size()));
    }
    node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    return node;
}
