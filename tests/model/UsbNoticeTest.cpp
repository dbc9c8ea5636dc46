/*
 * Drives UsbNotice with a clock set by hand and a message service that records requests instead of
 * showing them. The test is one running sequence: each step depends on when the notice was last
 * shown and on the option the tick has set, so the steps cannot be reordered.
 */
#include "model/UsbNotice.h"
#include "platform/AppOpts.h"
#include "platform/MsgService.h"

#include <gtest/gtest.h>

namespace {

// Records the notices and ticks the box when told to.
class NoticeBoxes : public MsgService {
public:
    int Show(const MsgRequest& r) override
    {
        shown.push_back(r);
        if (r.dontShowAgain)
            *r.dontShowAgain = tick;
        return IDOK;
    }
    std::vector<MsgRequest> shown;
    bool tick = false;
};

TEST(UsbNotice, OncePerTenMinutesAndNeverAfterDontShowAgain)
{
    NoticeBoxes boxes;
    ScopedMsgService use(&boxes);
    uint32_t now = 5000;
    UsbNotice notice([&] { return now; });
    CSOptsLoader options;
    int owner = 0;

    EXPECT_TRUE(notice.Show(&owner, options));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].textId, 40470);
    EXPECT_EQ(boxes.shown[0].owner, &owner);
    EXPECT_EQ(boxes.shown[0].topic, "qv-usbc-info");
    now += 599999;
    EXPECT_FALSE(notice.Show(&owner, options));
    now += 1;
    EXPECT_TRUE(notice.Show(&owner, options));
    // The tick counter wraps around after 49 days.
    now = 0xFFFFFFF0u;
    EXPECT_TRUE(notice.Show(&owner, options));
    now = 100;
    // Unsigned subtraction carries across the wrap: from 0xFFFFFFF0 to 100 is only 116 ticks, far
    // below 600000.
    EXPECT_FALSE(notice.Show(&owner, options));
    EXPECT_EQ(boxes.shown.size(), 3u);

    now += 600000;
    boxes.tick = true;
    EXPECT_TRUE(notice.Show(&owner, options));
    EXPECT_TRUE(options.Get(AO_NO_DRIVE_NOTICE));
    // Ten times the waiting period has passed, so only the saved option can hold the notice back.
    now += 6000000;
    EXPECT_FALSE(notice.Show(&owner, options));
    EXPECT_EQ(boxes.shown.size(), 4u);
}

} // namespace
