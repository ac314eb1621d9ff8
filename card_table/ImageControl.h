#pragma once

#include "platform/PictureLoader.h"

#include <QPixmap>
#include <QWidget>

// An image control: shows its picture stretched to its own size, with or
// without a single-line border. Click comes on the release of a press, and
// the second press of a double-click raises DblClick after that Click.
class ImageControl : public QWidget
{
    Q_OBJECT

public:
    explicit ImageControl(bool border, QWidget *parent = nullptr);

    void setPicture(const Picture &picture);
    const Picture &picture() const { return m_picture; }
    bool hasBorder() const { return m_border; }

signals:
    void clicked();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QRect pictureRect() const;
    const QPixmap &scaledPixmap(const QSize &deviceSize);

    Picture m_picture;
    bool m_border;
    bool m_pressed = false;
    QPixmap m_scaled;  // the picture scaled once for the current size
};
