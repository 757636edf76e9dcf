#pragma once
// A white image for the painter tests to paint on.

#include <QImage>

namespace vantorel::test {

inline QImage canvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

}  // namespace vantorel::test
