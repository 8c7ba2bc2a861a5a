#include "framememory.h"

#include <gtest/gtest.h>

#include <vector>

// Frame images share blocks of memory; each must stay whole and apart from
// the others however the others come and go.
TEST(FrameMemory, ImagesStayApartAndOutliveOneAnother)
{
    std::vector<QImage> images;
    for (int i = 0; i < 10; ++i) {
        images.push_back(frameImage(400, 300));
        ASSERT_EQ(images.back().format(), QImage::Format_RGB32);
        ASSERT_EQ(images.back().size(), QSize(400, 300));
        images.back().fill(qRgb(i, 2 * i, 3 * i));
    }
    // Drop every other one; the rest keep their pixels and their blocks.
    for (int i = 0; i < 10; i += 2)
        images[std::size_t(i)] = QImage();
    images.push_back(frameImage(400, 300));
    images.back().fill(qRgb(255, 255, 255));
    for (int i = 1; i < 10; i += 2) {
        const QImage &image = images[std::size_t(i)];
        EXPECT_EQ(image.pixel(0, 0), qRgb(i, 2 * i, 3 * i));
        EXPECT_EQ(image.pixel(399, 299), qRgb(i, 2 * i, 3 * i));
    }
}

TEST(FrameMemory, SizesOutsideABlock)
{
    EXPECT_TRUE(frameImage(0, 300).isNull());
    EXPECT_TRUE(frameImage(400, -1).isNull());
    const QImage large = frameImage(1024, 1024); // larger than a block
    ASSERT_EQ(large.size(), QSize(1024, 1024));
    EXPECT_EQ(large.format(), QImage::Format_RGB32);
    const QImage copy = frameImage(3, 1);
    EXPECT_EQ(copy.bytesPerLine(), 12);
}
