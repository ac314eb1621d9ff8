#pragma once

#include <QRectF>
#include <QSize>

#include <array>

class Units;

// The places and sizes of the card table's layouts, in points (the zoom's
// image also in twips), each computed in single precision from the table's
// last measured inner size. Sizes never go below 0, however small the window.
namespace Layouts {

constexpr int SlotCount = 20;
constexpr int Columns = 5;

// The large view of the deal: 50 points from the top and left, as wide as
// the table less 300 points, width to height 842 to 595.
QRectF bigCard(float tableWidth);

// The grid's column width and row step, whole points.
struct GridSteps
{
    int column = 0;
    int row = 0;
};
GridSteps gridSteps(float tableWidth, float tableHeight);

// Slot k lies in row k div 5 and column k mod 5.
std::array<QRectF, SlotCount> grid(float tableWidth, float tableHeight);

struct Zoom
{
    QRectF frame;        // in the window, points
    QRectF imageTwips;   // in the frame, twips
    QRectF imagePoints;  // the same, converted to points
};
Zoom zoom(float tableWidth, float tableHeight);

// The size in device pixels that an image control of controlSize paints its
// picture at, inside its single-line border if it has one.
QSize pictureDeviceSize(QSize controlSize, bool border, qreal devicePixelRatio);

// The size in device pixels that the grid's slots paint their pictures at
// (the largest of the twenty) on a window whose inner area is innerPixels:
// what a preview must have to be painted without scaling.
QSize gridPictureSize(QSize innerPixels, const Units &units, qreal devicePixelRatio);
// The same for the large views, the deal's and the zoom's: the most any
// view shows of a picture.
QSize largePictureSize(QSize innerPixels, const Units &units, qreal devicePixelRatio);

} // namespace Layouts
