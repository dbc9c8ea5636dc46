#pragma once
// Resource, command and string ids of the main window.
constexpr int IDR_MAINFRAME = 128; // menu, accelerators, document string, icon

// Accelerator tables.
constexpr int IDR_ACCEL_FILTERS = 130;
constexpr int IDR_ACCEL_FOLDERS = 131;
constexpr int IDR_ACCEL_EDIT = 132;

// Strings.
constexpr int IDS_CAPTION = 57351;
constexpr int IDS_USER_PANE = 154;
constexpr int IDS_MONITOR_NOT_RUNNING = 137;
constexpr int IDS_PROTECTION_OFF_PROMPT = 2002;
constexpr int IDS_PROTECTION_ON_PROMPT = 2003;
constexpr int IDS_BUILDING_PROMPT = 2006;

// Language texts.
constexpr int IDL_END_SESSION_WARNING = 40480;

// Caption piece: the document's modified mark.
constexpr int ID_MODIFIED_PANE = 138;

// Commands.
constexpr int ID_RESUME = 132;
constexpr int ID_PAUSE = 133;
constexpr int ID_APPLY_CHANGES = 134;
constexpr int ID_VIEW_LOCKED = 32919;
constexpr int ID_VIEW_RESTRICTED = 32937;
constexpr int ID_VIEW_FOLDER_TREE = 34501;
constexpr int ID_VIEW_FILTERS = 34502;
constexpr int ID_NEXT_VIEW = 32874;
constexpr int ID_PREV_VIEW = 32875;
constexpr int ID_SWITCH_FOCUS = 32876;
constexpr int ID_SHOW_WARNING = 34710;
constexpr int ID_TOGGLE_PROTECTION = 34606;
constexpr int ID_IMPROVE_TRANSLATION = 32955;
constexpr int ID_VIEW_BAR = 59402;
constexpr int ID_USER_BAR = 59396;

// Pane ids of the four views: the shown one carries AFX_IDW_PANE_FIRST, a
// hidden one 59649 plus its view mode.
constexpr int IDW_PANE_HIDDEN_BASE = 59649;

// Control of the user bar's combo box.
constexpr int IDC_USER_COMBO = 3043;

// The bars: the view bar's toolbar resource, the user bar's dialog template
// and controls, their window texts and the main toolbar's help.
constexpr int IDR_VIEW_BAR = 206;
constexpr int IDD_USER_BAR = 501;
constexpr int IDC_USER_LABEL = 1374;
constexpr int IDC_USER_BUTTON = 1364;
constexpr int IDC_TRUSTED_LABEL = 1365;
constexpr int IDS_TOOLBAR_TITLE = 1046;
constexpr int IDS_USER_BAR_TITLE = 1048;
constexpr int IDH_MAIN_TOOLBAR = 7061;
constexpr int ID_MODIFY_USER_LIST = 34202;
