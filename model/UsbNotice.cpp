/*
 * Shows the removable-drive notice through the message service unless the opt-out option is set or
 * the last showing is too recent. That time lives in the object, while the opt-out goes into the
 * administrator options.
 */
#include "model/UsbNotice.h"

#include "platform/AppOpts.h"
#include "platform/MsgService.h"

namespace {
constexpr uint32_t kQuietMs = 600000;
constexpr int TEXT_DRIVE_NOTICE = 40470;
} // namespace

bool UsbNotice::Show(const void* owner, CSOptsLoader& adminOptions)
{
    if (adminOptions.Get(AO_NO_DRIVE_NOTICE))
        return false;
    const uint32_t now = m_ticks ? m_ticks() : 0;
    // A last time of 0 means no notice yet. Unsigned subtraction survives the counter's wrap: from
    // 4294967000 to 704 is 1000 ms.
    if (m_last != 0 && uint32_t(now - m_last) < kQuietMs)
        return false;
    m_last = now;
    bool dontShowAgain = false;
    MsgRequest request;
    request.owner = owner;
    request.style = MB_OK | MB_ICONINFORMATION;
    request.textId = TEXT_DRIVE_NOTICE;
    request.text = MsgText(TEXT_DRIVE_NOTICE);
    request.topic = Topic();
    request.dontShowAgain = &dontShowAgain;
    GetMsgService()->Show(request);
    if (dontShowAgain)
        adminOptions.Set(AO_NO_DRIVE_NOTICE, true);
    return true;
}
