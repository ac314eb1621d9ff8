#include "card_table/Layouts.h"

#include "platform/Units.h"

#include <algorithm>
#include <cmath>

namespace Layouts {

namespace {

constexpr float CardWidthRatio = 842.0f;
constexpr float CardHeightRatio = 595.0f;

// The width of the large views; 0 rather than negative on a table of 300
// points or less.
float bigWidth(float tableWidth)
{
    return std::max(0.0f, tableWidth - 300.0f);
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
    return QRectF(50.0f, 50.0f, w, h);
}

GridSteps gridSteps(float tableWidth, float tableHeight)
{
    GridSteps steps;
    steps.column = nearestWhole(tableWidth) / 5;
    // Below 40 points of height the row step would turn negative and stack
    // the rows upwards over the buttons; they stay on the first row instead.
    steps.row = std::max(0, nearestWhole(tableHeight) / 4 - 10);
    return steps;
}

std::array<QRectF, SlotCount> grid(float tableWidth, float tableHeight)
{
    const GridSteps steps = gridSteps(tableWidth, tableHeight);
    const int width = std::max(0, steps.column - 10);
    // The float nearest to the exact quotient.
    const float height = float(double(width) * 595.0 / 842.0);

    std::array<QRectF, SlotCount> places;
    for (int k = 0; k < SlotCount; ++k) {
        const int row = k / Columns;
        const int column = k % Columns;
        places[k] = QRectF(float(steps.column * column + 5), float(steps.row * row + 45),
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
    z.imageTwips = QRectF(1000.0f, 1000.0f, twipsWidth, twipsHeight);
    z.imagePoints = Units::pointsFromTwips(z.imageTwips);
    return z;
}

} // namespace Layouts
