/*
 * Supplies the layouts, images, sizes and shortcut menus of the main window's bars.
 * SetupMainToolbar loads the main toolbar's images and layout first and then sizes the buttons of
 * both toolbars, measuring the view bar's texts, so those must be set before it runs. The user bar
 * comes from a dialog template; its controls are looked up by id at each call and are null until
 * the bar has a body. A choice in a shortcut menu ends as a command posted to the frame, and a bar
 * outside a CMainFrame shows no menu.
 */
#include "app/MainBars.h"

#include "app/AdminApp.h"
#include "app/MainFrame.h"
#include "app/MainMenu.h"
#include "controls/Dpi.h"
#include "controls/IconMenu.h"
#include "controls/ToolbarResource.h"
#include "controls/WindowHelpers.h"
#include "platform/MessagePump.h"
#include "platform/Resource.h"
#include "platform/Texts.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace {
// The main toolbar: every button it can show (in the order of its images)
// and the default layout (0 a separator, 0xFFFF the end).
const uint16_t kMainToolbarIds[] = {
    ID_RESUME,   ID_PAUSE, ID_APPLY_CHANGES, ID_PROTECT_WIZARD, ID_PASSWORD_PROTECT, ID_RESTRICT_SELECTED,
    ID_SETTINGS, 0};
const uint16_t kMainToolbarLayout[] = {
    ID_RESUME,   ID_PAUSE, ID_APPLY_CHANGES, 0, ID_PROTECT_WIZARD, ID_PASSWORD_PROTECT, ID_RESTRICT_SELECTED, 0,
    ID_SETTINGS, 0xFFFF};
// Icons pair with kMainToolbarIds by position, 251 with ID_RESUME through 238 with ID_SETTINGS, so
// the two lists must change together.
const std::vector<int> kMainToolbarIcons = {251, 252, 264, 231, 232, 283, 238};
// In the button order of RegisterViewBarResource: 244 goes with ID_VIEW_LOCKED and 242 with
// ID_VIEW_FILTERS.
const std::vector<int> kViewBarIcons = {244, 282, 241, 242};
constexpr int kImageSize = 32;

// The frame of a bar, when it is the main window.
CMainFrame* FrameOf(const CControlBar* bar)
{
    return qobject_cast<CMainFrame*>(bar->GetParentFrame());
}
} // namespace

// ---------------------------------------------------------------- the bars

CMainTB::CMainTB(QWidget* parent) : FrameBar(CAdminApp::GetMainToolbarIds(), 0, nullptr, parent) {}

// Uses TrackBarsMenu, which keeps the check marks as built; the other two bars use TrackBarPopup,
// where the update handlers run.
void CMainTB::OnContextMenu(const QPoint& globalPos)
{
    if (CMainFrame* frame = FrameOf(this))
        frame->TrackBarsMenu(globalPos);
}

CViewBar::CViewBar(QWidget* parent) : FrameBar(nullptr, 0, nullptr, parent) {}

void CViewBar::OnContextMenu(const QPoint& globalPos)
{
    CMainFrame* frame = FrameOf(this);
    if (!frame)
        return;
    // Left without CreatePopup on purpose of the call below: AppendBarsMenu creates the popup when
    // the menu is not ready.
    CSMenu menu;
    frame->AppendBarsMenu(&menu);
    frame->TrackBarPopup(menu, globalPos);
}

CUserListBar::CUserListBar(QWidget* parent) : CDialogBar(parent) {}

bool CUserListBar::ShowTrustedLabel(bool show)
{
    // The body is tested first, since the label cannot be looked up before the bar is created.
    return Body() && ShowDlgItem(Body(), IDC_TRUSTED_LABEL, show);
}

QComboBox* CUserListBar::UserCombo() const
{
    return Body() ? qobject_cast<QComboBox*>(GetDlgItem(Body(), IDC_USER_COMBO)) : nullptr;
}

QPushButton* CUserListBar::UserButton() const
{
    return Body() ? qobject_cast<QPushButton*>(GetDlgItem(Body(), IDC_USER_BUTTON)) : nullptr;
}

QLabel* CUserListBar::TrustedLabel() const
{
    return Body() ? qobject_cast<QLabel*>(GetDlgItem(Body(), IDC_TRUSTED_LABEL)) : nullptr;
}

void CUserListBar::OnContextMenu(const QPoint& globalPos)
{
    CMainFrame* frame = FrameOf(this);
    if (!frame)
        return;
    CSMenu menu;
    // The popup must exist before the bar's own item is added. AppendBarsMenu then finds a menu
    // with one item and puts a separator before the bar toggles.
    menu.CreatePopup();
    menu.AppendItem(ID_MODIFY_USER_LIST, GetLangString(MainMenuItemTextId(ID_MODIFY_USER_LIST)));
    frame->AppendBarsMenu(&menu);
    frame->TrackBarPopup(menu, globalPos);
}

DialogTemplateDef UserBarTemplate()
{
    using C = DialogControlDef;
    DialogTemplateDef t;
    t.id = IDD_USER_BAR;
    t.units = QSize(257, 19);
    t.fontFamily = QStringLiteral("Tahoma");
    t.pointSize = 8;
    // As in Windows dialog templates, the drop-down list's height of 84 covers the opened list, so
    // it may exceed the bar's 19 units.
    t.controls = {
        {IDC_USER_LABEL, C::StaticRight, QRect(0, 6, 54, 8), QStringLiteral("User:")},
        {IDC_USER_COMBO, C::DropDownList, QRect(56, 4, 96, 84), QString()},
        {IDC_USER_BUTTON, C::PushButton, QRect(156, 4, 12, 12), QStringLiteral("\u00bb")},
        {IDC_TRUSTED_LABEL, C::Static, QRect(172, 6, 80, 8), QStringLiteral("Trusted user")},
    };
    return t;
}

void RegisterViewBarResource()
{
    // The leading values are the version, the image width and height, and the button count; the 4
    // must match the number of ids after it.
    RegisterToolbarResource(IDR_VIEW_BAR, {1, kImageSize, kImageSize, 4, ID_VIEW_LOCKED, ID_VIEW_RESTRICTED,
                                           ID_VIEW_FOLDER_TREE, ID_VIEW_FILTERS});
}

// ---------------------------------------------------------------- the application's part

const uint16_t* CAdminApp::GetMainToolbarIds()
{
    return kMainToolbarIds;
}

const uint16_t* CAdminApp::GetMainToolbarLayout()
{
    return kMainToolbarLayout;
}

// The answer is true in each case, also for a null bar or an id without icons; a non-null bar is
// made flat even when its id has no icons.
bool CAdminApp::LoadToolbarImages(FrameBar* bar, int toolbarId)
{
    if (!bar)
        return true;
    bar->SetFlatStyle(true);
    const std::vector<int>* icons = toolbarId == IDR_MAINFRAME  ? &kMainToolbarIcons
                                    : toolbarId == IDR_VIEW_BAR ? &kViewBarIcons
                                                                : nullptr;
    if (!icons)
        return true;
    // The images keep the places of the full list even when an icon is
    // missing, so that no button shows its neighbour's picture.
    CImageList images;
    LoadIconImageListKeepingPlaces(&images, *icons, kImageSize, kImageSize);
    bar->SetImageList(images);
    return true;
}

void CAdminApp::SetupMainToolbar(bool creating)
{
    m_toolbarImageSize = QSize(kImageSize, kImageSize);
    if (CMainFrame* frame = MainFrame())
        SetupMainToolbar(*frame, creating);
}

void CAdminApp::SetupMainToolbar(CMainFrame& frame, bool creating)
{
    CMainTB* main = frame.MainToolBar();
    CViewBar* view = frame.ViewBar();
    LoadToolbarImages(main, IDR_MAINFRAME);
    if (main)
        main->SetupLayout(QStringLiteral("ToolBar"), GetMainToolbarLayout(), 0);

    // 22 is the height added to the main toolbar's 32 pixel image for the text row at normal DPI,
    // which makes a button 59 by 54.
    int t = 22;
    int w = 0;
    if (view) {
        for (int i = 0; i < view->GetCount(); ++i) {
            // Separators have no text to measure, so they must not take part in finding the widest
            // label.
            if (view->GetButtonStyle(i) & TBSTYLE_SEP)
                continue;
            w = std::max(w, GetTextSizeForWindow(view, view->GetButtonText(i)).width());
        }
    }
    const CDPI* dpi = PCDPI();
    if (dpi->IsCustom()) {
        // The text was measured in device pixels, and the whole button is scaled below; without
        // this step the text width would be scaled twice.
        w = dpi->UnscaleX(w);
        // Agrees with the 22 above when nothing is scaled: 42 - 20. If ScaleY(20) is 30, t is 12,
        // which offsets part of the growth that ScaleSize adds later.
        t = 42 - dpi->ScaleY(20);
    }
    // A label up to 52 wide fits the basic button. With w = 70, extra is 18 and the view button
    // becomes 32 + 18 + 27 = 77 wide.
    const int extra = std::max(w - 52, 0);
    QSize mainButton(kImageSize + 27, kImageSize + t);
    QSize viewButton(kImageSize + extra + 27, kImageSize + 27);
    if (dpi->IsCustom()) {
        mainButton = dpi->ScaleSize(mainButton);
        viewButton = dpi->ScaleSize(viewButton);
    }
    // The images stay 32 by 32 at a custom DPI; only the buttons around them are scaled.
    const QSize image(kImageSize, kImageSize);
    if (main)
        main->SetSizes(mainButton, image);
    if (view)
        view->SetSizes(viewButton, image);
    // CreateBars passes true while the user bar does not exist yet, so no layout is forced on a
    // half-built frame.
    if (!creating) {
        frame.RecalcLayout(true);
        frame.update();
    }
}
