#pragma once
// Every resource, command, string and language-text id of the program, each
// defined once. The ids are those of the stored files, menus and texts;
// never renumber one. New ids join their group here.

// ---------------------------------------------------------------- framework
constexpr int ID_SEPARATOR = 0;
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_SAVE = 57603;    // Apply changes
constexpr int ID_FILE_SAVE_AS = 57604; // Save As
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_HELP_FINDER = 57667;
constexpr int ID_HELP = 57670;
constexpr int ID_DEFAULT_HELP = 57671;
constexpr int ID_NEXT_PANE = 57680;
constexpr int AFX_IDS_APP_TITLE = 57344;
constexpr int AFX_IDS_IDLEMESSAGE = 57345;
constexpr int AFX_IDW_TOOLBAR = 59392;
constexpr int AFX_IDW_STATUS_BAR = 59393;
constexpr int AFX_IDW_PANE_FIRST = 59648;

// ---------------------------------------------------------------- resources
constexpr int IDR_MAINFRAME = 128; // menu, accelerators, document string, icon
constexpr int IDR_ACCEL_FILTERS = 130;
constexpr int IDR_ACCEL_FOLDERS = 131;
constexpr int IDR_ACCEL_EDIT = 132;
constexpr int IDB_SPLASH = 499;
constexpr int IDD_PREVIOUS_INSTANCE = 110;

// Pane ids of the four views: the shown one carries AFX_IDW_PANE_FIRST, a
// hidden one 59649 plus its view mode.
constexpr int IDW_PANE_HIDDEN_BASE = 59649;

// The bars: the view bar's toolbar resource, the user bar's dialog template
// and controls.
constexpr int IDR_VIEW_BAR = 206;
constexpr int IDD_USER_BAR = 501;
constexpr int IDC_USER_COMBO = 3043;
constexpr int IDC_USER_LABEL = 1374;
constexpr int IDC_USER_BUTTON = 1364;
constexpr int IDC_TRUSTED_LABEL = 1365;

// The toolbar customise dialog.
constexpr int IDD_CUSTOMIZE_TOOLBAR = 2100;
constexpr int IDC_AVAILABLE_BUTTONS = 2101;
constexpr int IDC_CURRENT_BUTTONS = 2102;
constexpr int IDC_ADD_BUTTON = 2103;
constexpr int IDC_REMOVE_BUTTON = 2104;
constexpr int IDC_MOVE_UP = 2105;
constexpr int IDC_MOVE_DOWN = 2106;
constexpr int IDC_RESET_BUTTONS = 2107;
constexpr int IDC_CUSTOMIZE_HELP = 2108;
constexpr int IDC_CUSTOMIZE_CLOSE = 2109;

// ---------------------------------------------------------------- commands
constexpr int ID_RESUME = 132;
constexpr int ID_PAUSE = 133;
constexpr int ID_APPLY_CHANGES = 134;
constexpr int ID_RESTRICT_SELECTED = 32901;
constexpr int ID_PROTECT_SELECTED_WIZARD = 32902;
constexpr int ID_PROTECT_WIZARD = 32907;
constexpr int ID_EMERGENCY_RECOVERY = 32909;
constexpr int ID_STEALTH_MODE = 32910;
constexpr int ID_LOCK_ALL = 32911;
constexpr int ID_CHECK_UPDATES = 32918;
constexpr int ID_VIEW_LOCKED = 32919;
constexpr int ID_REMOVE_ALL = 32921;
constexpr int ID_UNRESTRICT = 32923;
constexpr int ID_DEACTIVATE_EXIT = 32925;
constexpr int ID_DISCARD_CHANGES = 32930;
constexpr int ID_VIEW_RESTRICTED = 32937;
constexpr int ID_REMOVE_PASSWORDS = 32943;
constexpr int ID_ADD_NETWORK_LOCATION = 32950;
constexpr int ID_REMOVE_NETWORK_LOCATION = 32952;
constexpr int ID_TRUSTED_USERS = 32953;
constexpr int ID_IMPROVE_TRANSLATION = 32955;
constexpr int ID_NEXT_VIEW = 32874;
constexpr int ID_PREV_VIEW = 32875;
constexpr int ID_SWITCH_FOCUS = 32876;
// The attribute commands: set a value (0 is default) or toggle one.
constexpr int ID_VISIBILITY_DEFAULT = 34001;
constexpr int ID_VISIBILITY_VISIBLE = 34003;
constexpr int ID_VISIBILITY_EMPTY = 34005;
constexpr int ID_VISIBILITY_HIDDEN = 34007;
constexpr int ID_ACCESS_DEFAULT = 34009;
constexpr int ID_ACCESS_FULL = 34011;
constexpr int ID_ACCESS_READ_ONLY = 34013;
constexpr int ID_ACCESS_NONE = 34015;
constexpr int ID_TOGGLE_VISIBLE = 34017;
constexpr int ID_TOGGLE_EMPTY = 34019;
constexpr int ID_TOGGLE_HIDDEN = 34021;
constexpr int ID_TOGGLE_FULL_ACCESS = 34023;
constexpr int ID_TOGGLE_READ_ONLY = 34025;
constexpr int ID_TOGGLE_NO_ACCESS = 34027;
// Filter forms of the access prompts (status texts while the filters view
// shows).
constexpr int ID_ACCESS_DEFAULT_FILTER = 34010;
constexpr int ID_ACCESS_FULL_FILTER = 34012;
constexpr int ID_ACCESS_READ_ONLY_FILTER = 34014;
constexpr int ID_ACCESS_NONE_FILTER = 34016;
constexpr int ID_TOGGLE_FULL_ACCESS_FILTER = 34024;
constexpr int ID_TOGGLE_READ_ONLY_FILTER = 34026;
constexpr int ID_TOGGLE_NO_ACCESS_FILTER = 34028;
constexpr int ID_BUILD_DATA_FILES = 34102; // queued after every save
constexpr int ID_SETTINGS = 34103;
constexpr int ID_MASTER_PASSWORD = 34104;
constexpr int ID_MODIFY_USER_LIST = 34202;
constexpr int ID_TRUSTED_PROGRAMS = 34204;
constexpr int ID_COPY_ALL_RESTRICTIONS = 34301;
constexpr int ID_REMOVE_ALL_RESTRICTIONS = 34302;
constexpr int ID_PASSWORD_PROTECT = 34205;
constexpr int ID_ADD_FILES = 34206;
constexpr int ID_REMOVE_FILE = 34207;
constexpr int ID_FILTER_NEW = 34401;
constexpr int ID_FILTER_RENAME = 34402;
constexpr int ID_FILTER_DELETE = 34403;
constexpr int ID_FILTER_PROPERTIES = 34404;
constexpr int ID_FILTER_MOVE_UP = 34405;
constexpr int ID_FILTER_MOVE_DOWN = 34406;
constexpr int ID_FILTER_RESET = 34407;
constexpr int ID_VIEW_FOLDER_TREE = 34501;
constexpr int ID_VIEW_FILTERS = 34502;
constexpr int ID_EXPAND_COMPACT = 34504;
constexpr int ID_REFRESH_ALL = 34505; // View > Refresh all (F5)
constexpr int ID_REFRESH_BRANCH = 34506;
constexpr int ID_TOOL_POLICY_EDITOR = 34601;
constexpr int ID_TOOL_REGISTRY_EDITOR = 34602;
constexpr int ID_TOOL_CONTROL_PANEL = 34604;
constexpr int ID_TOOL_EXPLORER = 34605;
constexpr int ID_TOGGLE_PROTECTION = 34606;
constexpr int ID_RESTORE_MESSAGES = 34701;
constexpr int ID_WEB_SITE = 34702;
constexpr int ID_SUPPORT = 34707;
constexpr int ID_GO_TO_SPECIAL_FOLDER = 34709;
constexpr int ID_SHOW_WARNING = 34710;
constexpr int ID_VIEW_TOOLBAR = AFX_IDW_TOOLBAR;
constexpr int ID_VIEW_STATUS_BAR = AFX_IDW_STATUS_BAR;
constexpr int ID_USER_BAR = 59396;
constexpr int ID_VIEW_BAR = 59402;

// The folder tree's own commands.
constexpr int ID_RENAME_ITEM = 1231;
constexpr int ID_OPEN_ITEM = 1234;

// Caption piece and status pane.
constexpr int ID_MODIFIED_PANE = 138; // caption piece: " *"
constexpr int IDS_USER_PANE = 154;    // status pane: the account name

// ---------------------------------------------------------------- strings
constexpr int IDS_OTHER_ACCOUNT = 135;
constexpr int IDS_MONITOR_NOT_RUNNING = 137;
constexpr int IDS_USER_PANE_FORMAT = 1053; // "%s"
constexpr int IDS_TOOLBAR_TITLE = 1046;
constexpr int IDS_USER_BAR_TITLE = 1048;
constexpr int IDS_CANNOT_CREATE_FILE = 1559;
constexpr int IDS_PROTECTION_OFF_PROMPT = 2002;
constexpr int IDS_PROTECTION_ON_PROMPT = 2003;
constexpr int IDS_BUILDING_DATA_FILES = 2006;    // status text while the rule files are built
constexpr int IDS_APPLYING_SETTINGS = 2009;      // "Applying the settings..."
constexpr int IDS_DROP_ONE_ITEM = 1566;          // more than one name dropped
constexpr int IDS_CANNOT_WRITE_FILE_PATH = 7005; // a save failed, with the path
constexpr int IDS_CANNOT_WRITE_FILE = 7013;
constexpr int IDS_RESTRICTIONS_REMOVED = 7026;
constexpr int IDS_CANNOT_CREATE_WORKING_FOLDER = 7014;
constexpr int IDS_REGISTER_FAILED = 7037;
constexpr int IDS_SAFE_MODE_FAILED = 7038;
constexpr int IDS_DRIVER_NOT_IN_WORKING_FOLDER = 7046;
constexpr int IDS_QVA_OTHER_WINDOWS = 7049;
constexpr int IDS_OTHER_PRODUCT = 7058;
constexpr int IDS_WOW64 = 7060;
constexpr int IDH_MAIN_TOOLBAR = 7061; // help of the main toolbar
constexpr int IDS_DATA_TOO_LARGE = 7070;
constexpr int IDS_DATA_NAME_TOO_LONG = 7071;
constexpr int IDS_BAD_DATA_FILE_NAME = 7072;
constexpr int IDS_SAME_DATA_FILE_NAME = 7073;
// Damaged stores and refused rule files.
constexpr int IDS_MACHINE_STORE_DAMAGED =
    7240; // the settings store was damaged: kept aside, set the master password again
constexpr int IDS_USER_STORE_DAMAGED = 7241;  // the user's store was damaged: kept aside, drive mapping rebuilt
constexpr int IDS_IMPORT_FAILED = 7242;       // the legacy archive could not be imported
constexpr int IDS_RULES_REFUSED = 7243;       // the driver refused the rule files: built again
constexpr int IDS_RULES_REFUSED_AGAIN = 7244; // refused again after the rebuild
// The program's own files refused or failing: the words for each fault
// (a clause that follows "...: "), then the messages that name the file.
constexpr int IDS_FILE_IS_LINK = 7250;
constexpr int IDS_FILE_NOT_PLAIN = 7251;
constexpr int IDS_FILE_NOT_OURS = 7252;
constexpr int IDS_FILE_TOO_LARGE = 7253;
constexpr int IDS_FILE_UNREADABLE = 7254;
constexpr int IDS_FILE_UNWRITABLE = 7255;
constexpr int IDS_STORE_REFUSED = 7256;           // a store cannot be used: the file, why
constexpr int IDS_MASTER_PW_NOT_STORED = 7257;    // the new master password was not stored: the file, why
constexpr int IDS_SETTINGS_NOT_SAVED = 7258;      // a store write failed: the file, why
constexpr int IDS_DRIVER_STATE_UNWRITABLE = 7259; // the driver state cannot be written: the file, why
constexpr int IDS_DATA_FOLDER_REFUSED = 7260;     // the data folder cannot be used: the folder, why
constexpr int IDS_FOLDER_OPEN_TO_OTHERS = 7261;   // why: others may change it
constexpr int IDS_LOAD_BACKUP_NO_COPY = 7262;     // load failed, no copy kept: load the backup?
constexpr int IDS_BACKUP_FAILED_KEPT = 7263;      // the backup failed too and is kept aside
constexpr int IDS_STORE_NOT_SET_ASIDE = 7264;     // why: damaged, and it could not be moved aside
constexpr int IDS_SETTINGS_FILE_REFUSED = 7265;   // the settings file cannot be used: the file, why
constexpr int IDS_SETTINGS_FILE_DAMAGED = 7271;   // the settings file was damaged: kept aside, settings at defaults
// The toolbar customise dialog's texts.
constexpr int IDS_CUSTOMIZE_CAPTION = 2110;
constexpr int IDS_AVAILABLE_LABEL = 2111;
constexpr int IDS_CURRENT_LABEL = 2112;
constexpr int IDS_ADD = 2113;
constexpr int IDS_REMOVE = 2114;
constexpr int IDS_MOVE_UP = 2115;
constexpr int IDS_MOVE_DOWN = 2116;
constexpr int IDS_RESET = 2117;
constexpr int IDS_HELP = 2118;
constexpr int IDS_CLOSE = 2119;
constexpr int IDS_SEPARATOR = 2120;
constexpr int IDS_END_OF_BAR = 2121;
// The name checks of the user manager.
constexpr int IDS_USER_NAME_EMPTY = 7160;     // "Please type a user name."
constexpr int IDS_USER_NAME_TWICE = 7161;     // "'%s' is in the list already."
constexpr int IDS_USER_NAME_DEFAULT = 7162;   // "'%s' is the name of the Default entry."
constexpr int IDS_USER_NAME_NO_FILE = 7163;   // "'%s' cannot name a data file."
constexpr int IDS_USER_NAME_SAME_FILE = 7164; // "'%s' and '%s' would have the same data file."
constexpr int IDS_USER_NAME_BAD_CHARS = 7185; // "'%s' cannot be the name of an account: ..."
constexpr int IDS_PROGRAM_NAME_BAD = 7186;    // "'%s' cannot be a program: ..."
constexpr int IDS_ITEM_PATH_MISSING = 7187;   // "'%s' does not exist. ..."
constexpr int IDS_NETWORK_LOCATION_LABEL = 7188;
constexpr int IDS_USER_NAME_TOO_LONG = 7277; // "'%s' is longer than %s characters..."
constexpr int IDS_REFRESH_FAILED = 7074;
// The file browser.
constexpr int IDS_BROWSE_OUTSIDE = 7175;   // a choice outside the mapped folders
constexpr int IDS_RUNNING_PROGRAMS = 7176; // the running-programs chooser's title
// Dialog data exchange.
constexpr int AFX_IDP_PARSE_INT = 61712;
constexpr int AFX_IDP_PARSE_INT_RANGE = 61714;
// Services of the product that this platform has no counterpart for, and the
// limits of what a drop or a help request can reach.
constexpr int IDS_SERVICE_NOT_AVAILABLE = 7190; // "%s" is the feature, in the user's words
constexpr int IDS_FEATURE_RECOVERY_DISK = 7272;
constexpr int IDS_FEATURE_SUPPORT = 7273;
constexpr int IDS_FEATURE_CHECK_UPDATES = 7274;
constexpr int IDS_FEATURE_WEB_SITE = 7275;
constexpr int IDS_FEATURE_TRANSLATION = 7276;
constexpr int IDS_DROP_NOT_USABLE = 7191;   // "%s" is the dropped name
constexpr int IDS_HELP_PAGE_MISSING = 7192; // "%s" is the page
// The stealth-mode, About and copyright dialogs.
constexpr int IDD_STEALTH = 7193;
constexpr int IDS_STEALTH_CAPTION = 7193;
constexpr int IDS_STEALTH_LIST = 7194;
constexpr int IDS_STEALTH_HIDE = 7195;
constexpr int IDS_STEALTH_SHOW = 7196;
constexpr int IDD_ABOUT = 7197;
constexpr int IDS_ABOUT_CAPTION = 7197;
constexpr int IDS_ABOUT_TEXT = 7198;
constexpr int IDS_COPYRIGHT_TEXT = 7199;
constexpr int IDD_COPYRIGHT = 7199;
constexpr int IDC_STEALTH_LIST = 7201;
constexpr int IDC_STEALTH_HIDE = 7202;
constexpr int IDC_STEALTH_SHOW = 7203;
constexpr int IDC_ABOUT_TEXT = 7204;
constexpr int IDS_CANNOT_ADD_FILE = 7043; // "Cannot add this file to the list."
constexpr int IDS_RENAME_WHILE_ON = 7220; // renaming a protected item while the protection is on
constexpr int IDS_SPECIAL_FOLDERS = 7221; // the special-folder chooser's caption
constexpr int IDS_CAPTION = 57351;

// ---------------------------------------------------------------- language texts
constexpr int IDL_DEFAULT_USER = 40107;                  // the Default entry of the user list
constexpr int IDL_USER_LABEL = 40108;                    // the user bar's label before the list
constexpr int IDL_TRUSTED_USER_LABEL = 40109;            // the user bar's note for a trusted user
constexpr int IDL_REMOVE_USER_RESTRICTIONS_ITEM = 40152; // the user bar's menu
constexpr int IDL_COPY_USER_RESTRICTIONS_ITEM = 40153;
constexpr int IDL_MENU_POPUP_FIRST = 40173; // the menu bar's popups, by position
constexpr int IDL_LOAD_BACKUP = 40463;      // load failed: load the backup?
constexpr int IDL_BACKUP_FAILED = 40464;    // the backup failed too
constexpr int IDL_BACKUP_RESTORED = 40465;  // restored from the backup
constexpr int IDL_END_SESSION_WARNING = 40480;
constexpr int IDL_REMOVE_PASSWORDS_QUESTION = 40128; // remove a folder's passwords and values?
constexpr int IDL_UNRESTRICT_QUESTION = 40129;       // remove an item's values?
constexpr int IDL_UNRESTRICT_LOCKED_QUESTION = 40132;
constexpr int IDL_PAUSE_PROTECTION = 40180;  // the toggle's text while the protection is on
constexpr int IDL_RESUME_PROTECTION = 40181; // and while it is paused
constexpr int IDL_STEALTH_QUESTION = 40339;
constexpr int IDL_SETTINGS_CAPTION = 40367;
constexpr int IDL_ASK_OTHER_MASTER_PASSWORD = 40466; // the stored block does not open with this one
constexpr int IDL_REMOVE_ALL_QUESTION = 40471;
constexpr int IDL_DISCARD_QUESTION = 40472;
constexpr int IDL_REMOVE_USER_RESTRICTIONS_QUESTION = 40473; // "%s" is the user
constexpr int IDL_LOCK_ALL_DONE = 40483;
constexpr int IDL_LOCK_ALL_FAILED = 40484;
constexpr int IDL_RESTORE_MESSAGES_QUESTION = 50195;
constexpr int IDL_OK = 50002;
constexpr int IDL_CANCEL = 50003;
constexpr int IDL_WINDOWS_TOOLS = 50188;
constexpr int IDL_PROGRESS_STARTING = 50202;
constexpr int IDL_PROGRESS_LOADING_DRIVER = 50203;
