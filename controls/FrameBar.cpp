/*
 * Builds the bar's buttons from a list of command ids and turns them back into such a list for
 * storage. SetupLayout has to come first, because without its value name nothing is loaded or
 * saved. A stored layout, the default and a reset all end in ApplyLayout, which rebuilds the whole
 * bar. A full list that the bar owns is loaded when a layout needs it, so m_toolbarResourceId must
 * be set before that.
 */
#include "controls/FrameBar.h"

#include "controls/FrameWnd.h"
#include "controls/HelpService.h"
#include "controls/ToolbarCustomizeDlg.h"
#include "controls/ToolbarResource.h"
#include "platform/ProductInfo.h"
#include "platform/RegKey.h"
#include "platform/Texts.h"

#include <algorithm>

namespace {
constexpr int kMaxCommandString = 255;

// Copies the entries before end, without end itself; a null list gives an empty result. The list
// 101, 102, 0 with end 0 gives 101 and 102.
std::vector<uint16_t> UpTo(const uint16_t* list, uint16_t end)
{
    std::vector<uint16_t> ids;
    if (list) {
        for (; *list != end; ++list)
            ids.push_back(*list);
    }
    return ids;
}

QString AppRootKey()
{
    return GetMyProductInfo().GetAppRootKey();
}
} // namespace

FrameBar::FrameBar(const uint16_t* fullList, int count, const uint16_t* dropDown, QWidget* parent) : CToolBar2(parent)
{
    if (fullList) {
        m_fullList = count > 0 ? std::vector<uint16_t>(fullList, fullList + count) : UpTo(fullList, 0);
        m_bOwnsFullList = false;
    } else {
        m_bOwnsFullList = true;
    }
    m_dropDown = UpTo(dropDown, 0);
}

FrameBar::~FrameBar()
{
    FreeButtonList();
}

void FrameBar::SetupLayout(const QString& valueName, const uint16_t* defaultLayout, int count)
{
    m_layoutValueName = valueName;
    // A 0 is a separator in a layout, so a list without a count has to end at kLayoutEnd instead.
    if (defaultLayout)
        m_defaultLayout =
            count > 0 ? std::vector<uint16_t>(defaultLayout, defaultLayout + count) : UpTo(defaultLayout, kLayoutEnd);
    if (!LoadLayout())
        ApplyLayout(m_defaultLayout);
}

// False means that the bar was not touched, which lets SetupLayout fall back to the default.
bool FrameBar::LoadLayout()
{
    RegKey key(AppRootKey(), false);
    if (!key.IsOpen() || m_layoutValueName.isEmpty())
        return false;
    if (key.GetValueType(m_layoutValueName) != REG_BINARY)
        return false;
    const QByteArray bytes = key.GetBinary(m_layoutValueName);
    // A damaged settings file must not fill the bar with thousands of
    // buttons: an oversized value counts as malformed.
    if (bytes.isEmpty() || bytes.size() % 2 != 0 || bytes.size() > kMaxLayoutBytes)
        return false;
    std::vector<uint16_t> ids(static_cast<size_t>(bytes.size() / 2));
    for (size_t i = 0; i < ids.size(); ++i) {
        // The casts matter where char is signed: the bytes 0x2A 0x80 give 0x802A, while a
        // sign-extended low byte would overwrite the high one.
        const auto lo = static_cast<uint8_t>(bytes[qsizetype(2 * i)]);
        const auto hi = static_cast<uint8_t>(bytes[qsizetype(2 * i + 1)]);
        ids[i] = static_cast<uint16_t>(lo | (hi << 8));
    }
    ApplyLayout(ids);
    return true;
}

std::vector<uint16_t> FrameBar::CurrentLayout() const
{
    std::vector<uint16_t> ids;
    for (int i = 0; i < GetCount(); ++i)
        ids.push_back(static_cast<uint16_t>(GetItemID(i)));
    return ids;
}

void FrameBar::SaveLayout()
{
    RegKey key(AppRootKey(), true);
    if (!key.IsOpen() || m_layoutValueName.isEmpty())
        return;
    std::vector<uint16_t> ids = CurrentLayout();
    // LoadLayout refuses an empty value, so an empty bar saved as no bytes would come back as the
    // default layout.
    if (ids.empty())
        ids.push_back(0);
    QByteArray bytes;
    bytes.reserve(qsizetype(ids.size() * 2));
    for (uint16_t id : ids) {
        bytes.append(char(id & 0xFF));
        bytes.append(char(id >> 8));
    }
    key.SetBinary(m_layoutValueName, bytes);
}

void FrameBar::DeleteLayout()
{
    RegKey key(AppRootKey(), true);
    if (key.IsOpen() && !m_layoutValueName.isEmpty())
        key.DeleteValue(m_layoutValueName);
}

void FrameBar::ApplyLayout(const uint16_t* ids, unsigned count)
{
    // From the end, so that the indexes still to be deleted stay valid.
    for (int i = GetCount() - 1; i >= 0; --i)
        DeleteButton(i);
    if (count == 1 && ids[0] == 0)
        return;
    // A list that is already there is used and kept; an empty one is loaded for this call and
    // released after it.
    const bool loaded = m_fullList.empty();
    if (loaded)
        LoadButtonsFromResource(m_toolbarResourceId);
    // Counts the buttons inserted, not the ids read, so that a skipped id leaves no gap: for 5, 9,
    // 0 with 9 unknown, 5 goes to index 0 and the separator to 1.
    int index = 0;
    for (unsigned i = 0; i < count; ++i) {
        TBBUTTON b;
        if (ids[i] == 0) {
            b.fsStyle = TBSTYLE_SEP;
        } else {
            const int pos = FindButton(ids[i]);
            if (pos < 0)
                continue;
            b.iBitmap = pos;
            b.idCommand = ids[i];
            b.fsState = TBSTATE_ENABLED;
            b.fsStyle = IsDropDown(ids[i]) ? TBSTYLE_DROPDOWN : TBSTYLE_BUTTON;
        }
        SendInsertButton(this, index++, &b);
    }
    if (loaded)
        FreeButtonList();
}

void FrameBar::LoadButtonsFromResource(int resourceId)
{
    FreeButtonList();
    const std::optional<ToolbarResource> res = LoadToolbarResource(resourceId);
    if (!res)
        return;
    for (uint16_t id : res->items) {
        // Separators have no image, so leaving them out keeps a position in the list equal to the
        // image index.
        if (id != 0)
            m_fullList.push_back(id);
    }
}

// Only a list that came from the resource is dropped, since it can be loaded again; one given to
// the constructor has to last as long as the bar.
void FrameBar::FreeButtonList()
{
    if (m_bOwnsFullList)
        m_fullList.clear();
}

int FrameBar::FindButton(unsigned command) const
{
    auto it = std::find(m_fullList.begin(), m_fullList.end(), command);
    return it == m_fullList.end() ? -1 : static_cast<int>(it - m_fullList.begin());
}

bool FrameBar::IsDropDown(unsigned command) const
{
    return std::find(m_dropDown.begin(), m_dropDown.end(), command) != m_dropDown.end();
}

void FrameBar::Customize()
{
    RunToolbarCustomize(*this);
}

qintptr FrameBar::OnNotify(NMTOOLBAR* nm)
{
    if (!nm)
        return 0;
    switch (nm->code) {
    case TBN_BEGINADJUST:
        // Bars never float here, so there is nothing to dock first.
        return 0;
    case TBN_QUERYINSERT:
    case TBN_QUERYDELETE:
        return 1;
    case TBN_GETBUTTONINFOW: {
        // A 0 for an index past the end tells the customise dialog that there are no more buttons.
        if (nm->iItem < 0 || nm->iItem >= GetButtonCount())
            return 0;
        const uint16_t id = m_fullList[size_t(nm->iItem)];
        nm->tbButton = TBBUTTON{};
        nm->tbButton.iBitmap = nm->iItem;
        nm->tbButton.idCommand = id;
        nm->tbButton.fsState = TBSTATE_ENABLED;
        nm->tbButton.fsStyle = IsDropDown(id) ? TBSTYLE_DROPDOWN : TBSTYLE_BUTTON;
        nm->tbButton.iString = -1;
        // The third part of the command's string: "prompt\ntip\nbutton text".
        const QString text = LoadString(id).left(kMaxCommandString).section(QLatin1Char('\n'), 2, 2);
        // cchText counts the terminating null, so a value of 32 leaves room for 31 characters.
        nm->pszText = nm->cchText > 0 ? text.left(nm->cchText - 1) : QString();
        return 1;
    }
    case TBN_BEGINDRAG:
    case TBN_ENDDRAG:
        return 0;
    case TBN_TOOLBARCHANGE:
        RelayoutDockFrame();
        return 0;
    case TBN_RESET:
        // The default comes from memory, as SetupLayout kept it; if none was given, the bar ends
        // up empty.
        ApplyLayout(m_defaultLayout);
        DeleteLayout();
        RelayoutDockFrame();
        return 0;
    case TBN_ENDADJUST:
        // SaveLayout reads the buttons on the bar and not the full list, so the list can go first.
        FreeButtonList();
        SaveLayout();
        RelayoutDockFrame();
        return 0;
    case TBN_CUSTHELP:
        RequestHelp(kDialogHelpBase + quintptr(m_customHelpId), HELP_CONTEXT);
        return 0;
    default:
        return CToolBar2::OnNotify(nm);
    }
}
