/*
 * Rounds point and twip rectangles to whole pixels, and keeps a placed control's unrounded
 * rectangle in a dynamic property, since its geometry holds only whole pixels.
 */
#include "platform/Units.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {
constexpr const char *PointGeometryProperty = "zelpaPointGeometry";
}

Units Units::forWidget(const QWidget *widget)
{
    // The horizontal DPI serves both axes; without a widget it is 96.
    return Units(widget ? widget->logicalDpiX() : 96.0);
}

QRect Units::pixelRect(const QRectF &points) const
{
    // Round the edges, not the sizes, so neighbours that touch in points
    // also touch in pixels.
    const auto px = [this](qreal pt) { return int(std::lround(pt * m_dpi / 72.0)); };
    const int left = px(points.left());
    const int top = px(points.top());
    // At 96 DPI, left 1 and width 1 give edges 1.33 and 2.67, so pixels 1 to 3: two wide, though 1
    // point alone rounds to 1.
    const int right = std::max(left, px(points.left() + std::max<qreal>(0.0, points.width())));
    const int bottom = std::max(top, px(points.top() + std::max<qreal>(0.0, points.height())));
    return QRect(left, top, right - left, bottom - top);
}

QSizeF Units::pointSize(const QSize &pixels) const
{
    return QSizeF(pointsFromPixels(pixels.width()), pointsFromPixels(pixels.height()));
}

QRectF Units::pointsFromTwips(const QRectF &twips)
{
    return QRectF(pointsFromTwips(float(twips.x())), pointsFromTwips(float(twips.y())),
                  pointsFromTwips(float(twips.width())), pointsFromTwips(float(twips.height())));
}

QRect Units::pixelRectFromScreenTwips(const QRect &twips)
{
    // Dividing as double keeps the fraction for rounding: 23 twips give 1.53, so 2 pixels, where
    // integer division would give 1.
    const auto px = [](int t) { return int(std::lround(t / double(TwipsPerPixel))); };
    const int left = px(twips.x());
    const int top = px(twips.y());
    return QRect(left, top, px(twips.x() + std::max(0, twips.width())) - left,
                 px(twips.y() + std::max(0, twips.height())) - top);
}

void setPointGeometry(QWidget *control, const Units &units, const QRectF &points)
{
    control->setProperty(PointGeometryProperty, points);
    control->setGeometry(units.pixelRect(points));
}

QRectF pointGeometry(const QWidget *control)
{
    // Without an earlier setPointGeometry the property is unset and this gives a null rectangle.
    return control->property(PointGeometryProperty).toRectF();
}
