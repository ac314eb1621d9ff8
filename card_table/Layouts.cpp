#include "card_table/Layouts.h"

#include "platform/Units.h"

#include <algorithm>
#include <cmath>

namespace Layouts {

namespace {

constexpr float CardWidthRatio = 842.0f;
constexpr float CardHeightRatio = 595.0f;

constexpr float BigCardMargin = 50.0f;    // from the table's top and left edges
constexpr float BigCardNarrowing = 300.0f;  // the large views are this much narrower than the table
constexpr int GridLeft = 5;               // the first column's left edge
constexpr int GridTop = 45;               // the first row's top, below the buttons
constexpr int GridGap = 10;               // between neighbouring columns, and taken off each row step
constexpr int Rows = SlotCount / Columns;
constexpr float ZoomImageOffsetTwips = 1000.0f;  // the zoom picture from the frame's top and left

// The width of the large views; 0 rather than negative on a table of 300
// points or less.
float bigWidth(float tableWidth)
{
    return std::max(0.0f, tableWidth - BigCardNarrowing);
}

// Halves go to the even neighbour (the default rounding mode), so 1024.5
// points make 1024, not 1025.
int nearestWhole(float value)
{
    return int(std::nearbyint(value));
}

} // namespace

QRectF bigCard(float tableWidth)
{
    const float w = bigWidth(tableWidth);
    const float h = w * CardHeightRatio / CardWidthRatio;
    return QRectF(BigCardMargin, BigCardMargin, w, h);
}

GridSteps gridSteps(float tableWidth, float tableHeight)
{
    GridSteps steps;
    steps.column = nearestWhole(tableWidth) / Columns;
    // Below 40 points of height the row step would turn negative and stack
    // the rows upwards over the buttons; they stay on the first row instead.
    steps.row = std::max(0, nearestWhole(tableHeight) / Rows - GridGap);
    return steps;
}

std::array<QRectF, SlotCount> grid(float tableWidth, float tableHeight)
{
    const GridSteps steps = gridSteps(tableWidth, tableHeight);
    const int width = std::max(0, steps.column - GridGap);
    // The float nearest to the exact quotient.
    const float height = float(double(width) * CardHeightRatio / CardWidthRatio);

    std::array<QRectF, SlotCount> places;
    for (int k = 0; k < SlotCount; ++k) {
        const int row = k / Columns;
        const int column = k % Columns;
        places[k] = QRectF(float(steps.column * column + GridLeft), float(steps.row * row + GridTop),
                           float(width), height);
    }
    return places;
}

Zoom zoom(float tableWidth, float tableHeight)
{
    const float w = bigWidth(tableWidth);
    const float twipsWidth = Units::TwipsPerPoint * w;
    const float twipsHeight = Units::TwipsPerPoint * (CardHeightRatio * w / CardWidthRatio);

    Zoom z;
    z.frame = QRectF(0.0f, 0.0f, std::max(0.0f, tableWidth), std::max(0.0f, tableHeight));
    z.imageTwips = QRectF(ZoomImageOffsetTwips, ZoomImageOffsetTwips, twipsWidth, twipsHeight);
    z.imagePoints = Units::pointsFromTwips(z.imageTwips);
    return z;
}

QSize pictureDeviceSize(QSize controlSize, bool border, qreal devicePixelRatio)
{
    const QSize inside = border ? controlSize - QSize(2, 2) : controlSize;
    return (QSizeF(inside.expandedTo(QSize(0, 0))) * devicePixelRatio).toSize();
}

QSize gridPictureSize(QSize innerPixels, const Units &units, qreal devicePixelRatio)
{
    // Measured as the table measures itself, laid out as "ΟΛΕΣ ΟΙ ΚΑΡΤΕΣ"
    // lays out.
    const QSizeF inner = units.pointSize(innerPixels);
    QSize largest(0, 0);
    for (const QRectF &place : grid(float(inner.width()), float(inner.height()))) {
        const QSize control = units.pixelRect(place).size();
        largest = largest.expandedTo(pictureDeviceSize(control, true, devicePixelRatio));
    }
    return largest;
}

QSize largePictureSize(QSize innerPixels, const Units &units, qreal devicePixelRatio)
{
    const QSizeF inner = units.pointSize(innerPixels);
    const float width = float(inner.width());
    const auto deviceSize = [&](const QRectF &place) {
        return pictureDeviceSize(units.pixelRect(place).size(), false, devicePixelRatio);
    };
    return deviceSize(bigCard(width))
        .expandedTo(deviceSize(zoom(width, float(inner.height())).imagePoints));
}

} // namespace Layouts
