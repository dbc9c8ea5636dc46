#include "views/StateIcons.h"
#include "controls/WindowHelpers.h"

#include <gtest/gtest.h>

#include <QImage>

TEST(StateIconsTest, EightIconsOfSixteenPixelsEachItsOwnPicture)
{
    CImageList list;
    ASSERT_TRUE(LoadStateIcons(&list));
    ASSERT_EQ(list.GetImageCount(), 8);
    EXPECT_EQ(list.ImageSize(), QSize(16, 16));
    // 265 is the blank image 0; the shown ones (1-6) differ from each other.
    for (int i = 1; i <= 6; ++i)
        for (int j = i + 1; j <= 6; ++j)
            EXPECT_NE(list.Image(i).toImage(), list.Image(j).toImage()) << i << " " << j;
    // Made once: a second call keeps the list as it is.
    EXPECT_TRUE(LoadStateIcons(&list));
    EXPECT_EQ(list.GetImageCount(), 8);
}
