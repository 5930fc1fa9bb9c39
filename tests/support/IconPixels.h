#pragma once
// Whether a picture shows anything: some pixel of it, drawn at `size`, is not transparent.
#include <QIcon>
#include <QImage>

inline bool PaintsSomething(const QIcon& icon, int size = 24) {
    const QImage image = icon.pixmap(size, size).toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}
