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
constexpr int AFX_IDS_OPENFILE = 61440; // the open dialog's title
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
constexpr int IDD_ADVISOR = 504; // the advisor box (its help page)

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
// The filter-text editor's hint line, by the kind of text.
constexpr int IDS_FILTER_HINT_FOLDERS = 7171;
constexpr int IDS_FILTER_HINT_PROGRAMS = 7172;
constexpr int IDS_FILTER_HINT_FILES = 7173;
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
// Values, buttons and captions that several windows share.
constexpr int IDL_VALUE_DEFAULT = 40100;
constexpr int IDL_VALUE_VISIBLE = 40101;
constexpr int IDL_VALUE_EMPTY = 40102;
constexpr int IDL_VALUE_HIDDEN = 40103;
constexpr int IDL_VALUE_FULL_ACCESS = 40104;
constexpr int IDL_VALUE_READ_ONLY = 40105;
constexpr int IDL_VALUE_NO_ACCESS = 40106;
constexpr int IDL_WIZARD_CANCEL = 50004;
constexpr int IDL_HELP = 50005;
constexpr int IDL_REMOVE = 50010;
constexpr int IDL_BROWSE_FOLDER = 50023; // also the folder browser's title
constexpr int IDL_BROWSE_FILE = 50024;
// The lists' descriptions of a folder's passwords and restrictions.
constexpr int IDL_PASSWORDS_LABEL = 40110;
constexpr int IDL_PW_ANY_LOCAL_USER = 40111;
constexpr int IDL_PW_ANY_NETWORK_USER = 40112;
constexpr int IDL_PW_ANY_USER = 40113;
constexpr int IDL_PW_FULL_ACCESS = 40114;
constexpr int IDL_PW_READ_ONLY = 40115;
constexpr int IDL_PW_NO_ACCESS = 40116;
constexpr int IDL_ADD_PASSWORD = 40117;
constexpr int IDL_CHANGE_RESTRICTIONS = 40118;
constexpr int IDL_LOCK_FIRST_FOLDER = 40119;
constexpr int IDL_LOCK_ANOTHER_FOLDER = 40120;
constexpr int IDL_RESTRICT_FIRST_ITEM = 40121;
constexpr int IDL_RESTRICT_ANOTHER_ITEM = 40122;
// The folder tree's messages.
constexpr int IDL_CANNOT_RENAME = 40127;
constexpr int IDL_ONLY_ADDED_FILES_REMOVED = 40135;
constexpr int IDL_REMOVE_FILE_QUESTION = 40136;
constexpr int IDL_CHOOSE_NETWORK_LOCATION = 40137;
constexpr int IDL_INVALID_NAME = 50037;
// Names of the folders the checks warn about.
constexpr int IDL_DESKTOP = 50028;
constexpr int IDL_DOCUMENTS = 50029;
constexpr int IDL_WINDOWS_DRIVE = 50030;
// The views' context menus: the value submenus' captions (with the user's
// name when there are users), then the items.
constexpr int IDL_VISIBILITY_MENU = 40349;
constexpr int IDL_VISIBILITY_MENU_OF_USER = 40350;
constexpr int IDL_ACCESS_MENU = 40351;
constexpr int IDL_ACCESS_MENU_OF_USER = 40352;
constexpr int IDL_CONTEXT_OPEN_FILE = 40353;
constexpr int IDL_CONTEXT_OPEN_FOLDER = 40354;
constexpr int IDL_CONTEXT_RENAME = 40355;
constexpr int IDL_CONTEXT_REFRESH = 40356;
constexpr int IDL_CONTEXT_PROTECT_WIZARD = 40357;
constexpr int IDL_CONTEXT_RESTRICT = 40358;
constexpr int IDL_CONTEXT_PASSWORD_PROTECT = 40359;
constexpr int IDL_CONTEXT_REMOVE_PASSWORDS = 40360;
constexpr int IDL_CONTEXT_UNRESTRICT = 40361;
constexpr int IDL_CONTEXT_ADD_FILES = 40362;
constexpr int IDL_CONTEXT_REMOVE_FILE = 40363;
constexpr int IDL_CONTEXT_PROPERTIES = 40364;
constexpr int IDL_CONTEXT_MOVE_UP = 40365;
constexpr int IDL_CONTEXT_MOVE_DOWN = 40366;
// The main menu's items, by command.
constexpr int IDL_MENU_PROTECT_WIZARD = 40182;
constexpr int IDL_MENU_APPLY_CHANGES = 40183;
constexpr int IDL_MENU_DISCARD_CHANGES = 40184;
constexpr int IDL_MENU_REMOVE_ALL = 40186;
constexpr int IDL_MENU_SETTINGS = 40188;
constexpr int IDL_MENU_MASTER_PASSWORD = 40189;
constexpr int IDL_MENU_DEACTIVATE_EXIT = 40191;
constexpr int IDL_MENU_APP_EXIT = 40194;
constexpr int IDL_MENU_PASSWORD_PROTECT = 40196;
constexpr int IDL_MENU_REMOVE_PASSWORDS = 40197;
constexpr int IDL_MENU_RESTRICT_SELECTED = 40199;
constexpr int IDL_MENU_UNRESTRICT = 40200;
constexpr int IDL_MENU_FILTER_NEW = 40203;
constexpr int IDL_MENU_FILTER_RENAME = 40205;
constexpr int IDL_MENU_FILTER_DELETE = 40207;
constexpr int IDL_MENU_FILTER_PROPERTIES = 40209;
constexpr int IDL_MENU_FILTER_MOVE_UP = 40211;
constexpr int IDL_MENU_FILTER_MOVE_DOWN = 40213;
constexpr int IDL_MENU_FILTER_RESET = 40215;
constexpr int IDL_MENU_VIEW_LOCKED = 40217;
constexpr int IDL_MENU_VIEW_RESTRICTED = 40218;
constexpr int IDL_MENU_VIEW_FOLDER_TREE = 40219;
constexpr int IDL_MENU_VIEW_FILTERS = 40220;
constexpr int IDL_MENU_VIEW_TOOLBAR = 40221;
constexpr int IDL_MENU_VIEW_STATUS_BAR = 40223;
constexpr int IDL_MENU_VIEW_BAR = 40225;
constexpr int IDL_MENU_USER_BAR = 40227;
constexpr int IDL_MENU_ADD_NETWORK_LOCATION = 40229;
constexpr int IDL_MENU_REMOVE_NETWORK_LOCATION = 40231;
constexpr int IDL_MENU_EXPAND_COMPACT = 40233;
constexpr int IDL_MENU_REFRESH_ALL = 40235;
constexpr int IDL_MENU_EMERGENCY_RECOVERY = 40237;
constexpr int IDL_MENU_MODIFY_USER_LIST = 40239;
constexpr int IDL_MENU_TRUSTED_USERS = 40241;
constexpr int IDL_MENU_TRUSTED_PROGRAMS = 40243;
constexpr int IDL_MENU_STEALTH_MODE = 40245;
constexpr int IDL_MENU_GO_TO_SPECIAL_FOLDER = 40247;
constexpr int IDL_MENU_SUPPORT = 50016;
constexpr int IDL_MENU_CHECK_UPDATES = 50020;
constexpr int IDL_MENU_HELP_FINDER = 50042;
constexpr int IDL_MENU_RESTORE_MESSAGES = 50044;
constexpr int IDL_MENU_IMPROVE_TRANSLATION = 50052;
constexpr int IDL_MENU_APP_ABOUT = 50058;
constexpr int IDL_MENU_TOOL_EXPLORER = 50189;
constexpr int IDL_MENU_TOOL_CONTROL_PANEL = 50190;
constexpr int IDL_MENU_TOOL_REGISTRY_EDITOR = 50191;
constexpr int IDL_MENU_TOOL_POLICY_EDITOR = 50192;
// The status line's prompt for each command (also the tool tips).
constexpr int IDL_PROMPT_DISCARD_CHANGES = 40185;
constexpr int IDL_PROMPT_REMOVE_ALL = 40187;
constexpr int IDL_PROMPT_MASTER_PASSWORD = 40190;
constexpr int IDL_PROMPT_DEACTIVATE_EXIT = 40192;
constexpr int IDL_PROMPT_APP_EXIT = 40195;
constexpr int IDL_PROMPT_REMOVE_PASSWORDS = 40198;
constexpr int IDL_PROMPT_UNRESTRICT = 40201;
constexpr int IDL_PROMPT_FILTER_NEW = 40204;
constexpr int IDL_PROMPT_FILTER_RENAME = 40206;
constexpr int IDL_PROMPT_FILTER_DELETE = 40208;
constexpr int IDL_PROMPT_FILTER_PROPERTIES = 40210;
constexpr int IDL_PROMPT_FILTER_MOVE_UP = 40212;
constexpr int IDL_PROMPT_FILTER_MOVE_DOWN = 40214;
constexpr int IDL_PROMPT_FILTER_RESET = 40216;
constexpr int IDL_PROMPT_VIEW_TOOLBAR = 40222;
constexpr int IDL_PROMPT_VIEW_STATUS_BAR = 40224;
constexpr int IDL_PROMPT_VIEW_BAR = 40226;
constexpr int IDL_PROMPT_USER_BAR = 40228;
constexpr int IDL_PROMPT_ADD_NETWORK_LOCATION = 40230;
constexpr int IDL_PROMPT_REMOVE_NETWORK_LOCATION = 40232;
constexpr int IDL_PROMPT_EXPAND_COMPACT = 40234;
constexpr int IDL_PROMPT_REFRESH_ALL = 40236;
constexpr int IDL_PROMPT_EMERGENCY_RECOVERY = 40238;
constexpr int IDL_PROMPT_MODIFY_USER_LIST = 40240;
constexpr int IDL_PROMPT_TRUSTED_USERS = 40242;
constexpr int IDL_PROMPT_TRUSTED_PROGRAMS = 40244;
constexpr int IDL_PROMPT_STEALTH_MODE = 40246;
constexpr int IDL_PROMPT_GO_TO_SPECIAL_FOLDER = 40248;
constexpr int IDL_PROMPT_VIEW_LOCKED = 40250;
constexpr int IDL_PROMPT_VIEW_RESTRICTED = 40252;
constexpr int IDL_PROMPT_VIEW_FOLDER_TREE = 40254;
constexpr int IDL_PROMPT_VIEW_FILTERS = 40256;
constexpr int IDL_PROMPT_RESUME = 40258;
constexpr int IDL_PROMPT_PAUSE = 40260;
constexpr int IDL_PROMPT_APPLY_CHANGES = 40262;
constexpr int IDL_PROMPT_PROTECT_WIZARD = 40264;
constexpr int IDL_PROMPT_PASSWORD_PROTECT = 40266;
constexpr int IDL_PROMPT_RESTRICT_SELECTED = 40268;
constexpr int IDL_PROMPT_SETTINGS = 40270;
constexpr int IDL_PROMPT_PROTECTION_ON = 40271;
constexpr int IDL_PROMPT_PROTECTION_OFF = 40272;
constexpr int IDL_PROMPT_BUILDING_DATA_FILES = 40273;
constexpr int IDL_PROMPT_HELP_FINDER = 50043;
constexpr int IDL_PROMPT_RESTORE_MESSAGES = 50045;
constexpr int IDL_PROMPT_SUPPORT = 50051;
constexpr int IDL_PROMPT_IMPROVE_TRANSLATION = 50053;
constexpr int IDL_PROMPT_CHECK_UPDATES = 50056;
constexpr int IDL_PROMPT_WEB_SITE = 50057;
constexpr int IDL_PROMPT_APP_ABOUT = 50059;
// The labels of the main toolbar's and the view bar's buttons.
constexpr int IDL_BAR_VIEW_LOCKED = 40249;
constexpr int IDL_BAR_VIEW_RESTRICTED = 40251;
constexpr int IDL_BAR_VIEW_FOLDER_TREE = 40253;
constexpr int IDL_BAR_VIEW_FILTERS = 40255;
constexpr int IDL_BAR_RESUME = 40257;
constexpr int IDL_BAR_PAUSE = 40259;
constexpr int IDL_BAR_APPLY_CHANGES = 40261;
constexpr int IDL_BAR_PROTECT_WIZARD = 40263;
constexpr int IDL_BAR_PASSWORD_PROTECT = 40265;
constexpr int IDL_BAR_RESTRICT_SELECTED = 40267;
constexpr int IDL_BAR_SETTINGS = 40269;

// ---------------------------------------------------------------- dialogs
// Each dialog's template, control and text ids. A control id names one
// control of its dialog only; another dialog may use the same number.

// The copy-restrictions dialog.
constexpr int IDD_COPY_USER = 513;
constexpr int IDC_COPY_SOURCE = 3191;
constexpr int IDC_COPY_TARGET = 3192;
constexpr int IDC_COPY_SOURCE_LABEL = 1387;
constexpr int IDC_COPY_TARGET_LABEL = 1388;
constexpr int IDL_COPY_CAPTION = 40450;
constexpr int IDL_COPY_SOURCE_LABEL = 40451;
constexpr int IDL_COPY_TARGET_LABEL = 40452;
constexpr int IDL_COPY_SAME_USER = 40479; // "Please choose two different users."

// The filter properties dialog: seven texts, each a group with a read-only
// edit and the button that edits it. Groups, buttons and titles run in the
// same order (applies to files, folders, programs; except files, folders,
// programs; comment).
constexpr int IDD_FILTER_PROP = 514;
constexpr int IDC_FILTER_FILES_BUTTON = 1296;
constexpr int IDC_FILTER_EXCEPT_FILES_BUTTON = 1297;
constexpr int IDC_FILTER_FOLDERS_BUTTON = 1298;
constexpr int IDC_FILTER_EXCEPT_FOLDERS_BUTTON = 1299;
constexpr int IDC_FILTER_PROGRAMS_BUTTON = 1300;
constexpr int IDC_FILTER_EXCEPT_PROGRAMS_BUTTON = 1301;
constexpr int IDC_FILTER_COMMENT_BUTTON = 1302;
constexpr int IDC_FILTER_FILES_EDIT = 3225;
constexpr int IDC_FILTER_EXCEPT_FILES_EDIT = 3224;
constexpr int IDC_FILTER_FOLDERS_EDIT = 3226;
constexpr int IDC_FILTER_EXCEPT_FOLDERS_EDIT = 3227;
constexpr int IDC_FILTER_PROGRAMS_EDIT = 3228;
constexpr int IDC_FILTER_EXCEPT_PROGRAMS_EDIT = 3229;
constexpr int IDC_FILTER_COMMENT_EDIT = 3231;
constexpr int IDC_FILTER_FILES_GROUP = 1376;
constexpr int IDC_FILTER_FOLDERS_GROUP = 1377;
constexpr int IDC_FILTER_PROGRAMS_GROUP = 1378;
constexpr int IDC_FILTER_EXCEPT_FILES_GROUP = 1379;
constexpr int IDC_FILTER_EXCEPT_FOLDERS_GROUP = 1380;
constexpr int IDC_FILTER_EXCEPT_PROGRAMS_GROUP = 1381;
constexpr int IDC_FILTER_COMMENT_GROUP = 1382;
constexpr int IDL_FILTER_NEW_NAME = 40202;
constexpr int IDL_FILTER_CAPTION = 40414; // "%s" is the filter's name
constexpr int IDL_FILTER_NAME = 40415;
constexpr int IDL_FILTER_FILES = 40416;
constexpr int IDL_FILTER_FOLDERS = 40417;
constexpr int IDL_FILTER_PROGRAMS = 40418;
constexpr int IDL_FILTER_EXCEPT_FILES = 40419;
constexpr int IDL_FILTER_EXCEPT_FOLDERS = 40420;
constexpr int IDL_FILTER_EXCEPT_PROGRAMS = 40421;
constexpr int IDL_FILTER_COMMENT = 40422;
constexpr int IDL_FILTER_NETWORK_DRIVES = 40467; // "%s" is the drives

// The dialog that asks about a missing folder or file.
constexpr int IDD_FIND_FOLDER = 503;
constexpr int IDC_FIND_LABEL = 1353;
constexpr int IDC_FIND_PATH = 3003;
constexpr int IDC_FIND_NOTE = 1389;
constexpr int IDC_FIND_RELOCATE = 3004;
constexpr int IDC_FIND_KEEP = 3006;
constexpr int IDC_FIND_KEEP_ALL = 3005;
constexpr int IDC_FIND_ALWAYS_KEEP_ALL = 3007;
constexpr int IDC_FIND_SKIP = 1352;
constexpr int IDC_FIND_SKIP_ALL = 3002;
constexpr int IDC_FIND_ALWAYS_SKIP_ALL = 3008;
constexpr int IDL_FIND_FOLDER_LABEL = 40453;
constexpr int IDL_FIND_FILE_LABEL = 40454;
constexpr int IDL_FIND_NOTE = 40455;
constexpr int IDL_FIND_RELOCATE = 40456;
constexpr int IDL_FIND_KEEP = 40457;
constexpr int IDL_FIND_KEEP_ALL = 40458;
constexpr int IDL_FIND_ALWAYS_KEEP_ALL = 40459;
constexpr int IDL_FIND_SKIP = 40460;
constexpr int IDL_FIND_SKIP_ALL = 40461;
constexpr int IDL_FIND_ALWAYS_SKIP_ALL = 40462;

// The settings sheet and its four pages.
constexpr int IDD_SETTINGS = 508;
constexpr int IDC_SETTINGS_TABS = 3033;
constexpr int IDD_SETTINGS_PROTECTION = 520;
constexpr int IDC_SETTINGS_SHELL_COMMANDS = 3237;
constexpr int IDC_SETTINGS_RESUME_ON_LOCK = 3011;
constexpr int IDC_SETTINGS_CLEAR_HISTORY = 1293;
constexpr int IDC_SETTINGS_SAFE_MODE = 1295;
constexpr int IDD_SETTINGS_HOT_KEY = 533;
constexpr int IDC_SETTINGS_USE_HOT_KEY = 1279;
constexpr int IDC_SETTINGS_HOT_KEY = 1280;
constexpr int IDC_SETTINGS_ALL_USERS = 1328; // on the hot-key and the icon page
constexpr int IDC_SETTINGS_HOT_KEY_NOTE = 1375;
constexpr int IDD_SETTINGS_ICON = 534;
constexpr int IDC_SETTINGS_SHOW_ICON = 1281;
constexpr int IDC_SETTINGS_FLASH_WHEN_PAUSED = 1282;
constexpr int IDC_SETTINGS_HIDE_WHEN_PROTECTED = 1283;
constexpr int IDC_SETTINGS_NOTIFICATIONS = 1284;
constexpr int IDD_SETTINGS_OPTIONS = 519;
constexpr int IDC_SETTINGS_SKIP_PAUSE_PROMPT = 1358;
constexpr int IDC_SETTINGS_SPLASH = 3005;
constexpr int IDC_SETTINGS_PROMPT_KEEP_SKIP = 1332;
constexpr int IDC_SETTINGS_ALWAYS_RESUME = 1331;
constexpr int IDC_SETTINGS_PURGE = 1359;
constexpr int IDC_SETTINGS_PURGE_HOURS = 1360;
constexpr int IDC_SETTINGS_PURGE_SPIN = 1361;
constexpr int IDC_SETTINGS_CHECK_UPDATES = 1311;
constexpr int IDC_SETTINGS_UPDATE_FREQUENCY = 1312;
constexpr int IDL_SETTINGS_PROTECTION_PAGE = 40368;
constexpr int IDL_SETTINGS_ICON_PAGE = 40369;
constexpr int IDL_SETTINGS_HOT_KEY_PAGE = 40370;
constexpr int IDL_SETTINGS_OPTIONS_PAGE = 40371;
constexpr int IDL_SETTINGS_SHELL_COMMANDS = 40372;
constexpr int IDL_SETTINGS_RESUME_ON_LOCK = 40373;
constexpr int IDL_SETTINGS_CLEAR_HISTORY = 40374;
constexpr int IDL_SETTINGS_SAFE_MODE = 40375;
constexpr int IDL_SETTINGS_SHOW_ICON = 40376;
constexpr int IDL_SETTINGS_NOTIFICATIONS = 40377;
constexpr int IDL_SETTINGS_FLASH_WHEN_PAUSED = 40378;
constexpr int IDL_SETTINGS_HIDE_WHEN_PROTECTED = 40379;
constexpr int IDL_SETTINGS_ICON_ALL_USERS = 40380;
constexpr int IDL_SETTINGS_USE_HOT_KEY = 40381;
constexpr int IDL_SETTINGS_HOT_KEY_ALL_USERS = 40382;
constexpr int IDL_SETTINGS_HOT_KEY_NOTE = 40383;
constexpr int IDL_SETTINGS_SKIP_PAUSE_PROMPT = 40384;
constexpr int IDL_SETTINGS_SPLASH = 40385;
constexpr int IDL_SETTINGS_PROMPT_KEEP_SKIP = 40386;
constexpr int IDL_SETTINGS_ALWAYS_RESUME = 40387;
constexpr int IDL_SETTINGS_PURGE = 40388;
constexpr int IDL_SETTINGS_CHECK_UPDATES = 40389;
constexpr int IDL_SETTINGS_NO_HOT_KEY = 40481;         // a hot key without Ctrl, Alt or Shift
constexpr int IDL_SETTINGS_SAFE_MODE_QUESTION = 40482; // register for safe mode?
constexpr int IDS_CLEAR_HISTORY_QUESTION = 7063;

// The trusted programs dialog.
constexpr int IDD_TRUSTED = 510;
constexpr int IDC_TRUSTED_LIST = 3205;
constexpr int IDC_TRUSTED_SPIN = 3212; // the order's up and down arrows
constexpr int IDC_TRUSTED_ORDER_LABEL = 1384;
constexpr int IDC_TRUSTED_REMOVE = 3209;
constexpr int IDC_TRUSTED_ADD_LABEL = 1385;
constexpr int IDC_TRUSTED_ADD_RUNNING = 3206;
constexpr int IDC_TRUSTED_ADD = 3207; // a program file
constexpr int IDC_TRUSTED_GROUP = 1386;
constexpr int IDC_TRUSTED_LISTED = 3235;
constexpr int IDC_TRUSTED_ALL_EXCEPT = 3236;
constexpr int IDC_TRUSTED_RESTORE = 3215;
constexpr int IDL_PROGRAM_FILES_FILTER = 40123; // the file browser's filter name
constexpr int IDL_TRUSTED_BROWSE_TITLE = 40124;
constexpr int IDL_TRUSTED_ALL_EXCEPT_ADVICE = 40338;
constexpr int IDL_RESTORE_DEFAULTS = 40397;
constexpr int IDL_TRUSTED_CAPTION = 40437;
constexpr int IDL_TRUSTED_ADD_LABEL = 40438;
constexpr int IDL_TRUSTED_GROUP = 40439;
constexpr int IDL_TRUSTED_LISTED = 40440;
constexpr int IDL_TRUSTED_ALL_EXCEPT = 40441;
constexpr int IDL_TRUSTED_REMOVE_QUESTION = 40474; // "%s" is the program
constexpr int IDL_TRUSTED_ALREADY_LISTED = 40475;  // "%s" is the program
constexpr int IDL_TRUSTED_RESTORE_QUESTION = 40476;
constexpr int IDL_ORDER_LABEL = 50011;
constexpr int IDL_ADD_PROGRAM_FILE = 50032;
constexpr int IDL_ADD_RUNNING_PROGRAM = 50035;

// The user manager, for the users with restrictions of their own and for
// the trusted users.
constexpr int IDD_USER_MGR = 560;
constexpr int IDC_USERS_LIST = 3301;
constexpr int IDC_USERS_NAME = 3307;
constexpr int IDC_USERS_ADD = 3302;
constexpr int IDC_USERS_RENAME = 3303;
constexpr int IDC_USERS_REMOVE = 3304;
constexpr int IDC_USERS_UP = 3305;
constexpr int IDC_USERS_DOWN = 3306;
constexpr int IDS_USERS_CAPTION = 7165;
constexpr int IDS_TRUSTED_USERS_CAPTION = 7166;
constexpr int IDS_USERS_ADD = 7167;
constexpr int IDS_USERS_RENAME = 7168;
constexpr int IDS_USERS_UP = 7169;
constexpr int IDS_USERS_DOWN = 7170;
constexpr int IDS_USERS_NAME_LABEL = 7174;

// The protection wizard: the sheet's buttons, the pages and their controls.
constexpr int ID_WIZBACK = 0x3023;
constexpr int ID_WIZNEXT = 0x3024;
constexpr int ID_WIZFINISH = 0x3025;
constexpr int IDD_WIZ_SELECT_FOLDER = 524;
constexpr int IDD_WIZ_METHOD = 532;
constexpr int IDD_WIZ_USER = 540;
constexpr int IDD_WIZ_VISIBILITY = 525;
constexpr int IDD_WIZ_ACCESS = 526;
constexpr int IDD_WIZ_SELECT_PASSWORD = 539;
constexpr int IDD_WIZ_SET_PASSWORD = 537;
constexpr int IDD_WIZ_PASSWORD_PROPS = 538;
// Every page.
constexpr int IDC_WIZ_HEADER = 3243;
constexpr int IDC_WIZ_LABEL = 1339;
constexpr int IDC_WIZ_DESCRIPTION_TITLE = 1373;
constexpr int IDC_WIZ_DESCRIPTION = 3256;
// Select the folder.
constexpr int IDC_WIZ_PATH_COMBO = 3246;
constexpr int IDC_WIZ_BROWSE_FOLDER = 3247;
constexpr int IDC_WIZ_BROWSE_FILE = 3248;
constexpr int IDC_WIZ_PATH_LABEL = 1350;
constexpr int IDC_WIZ_DROP_NOTE = 1366;
// The method.
constexpr int IDC_WIZ_METHOD_QUESTION = 1330;
constexpr int IDC_WIZ_LOCK = 1291;
constexpr int IDC_WIZ_FILE_NOTE = 1329;
constexpr int IDC_WIZ_RESTRICT = 1292;
constexpr int IDC_WIZ_RESTRICT_NOTE = 1367;
// The user.
constexpr int IDC_WIZ_USERS = 1342;
// The visibility and the access.
constexpr int IDC_WIZ_VIS_QUESTION = 3269;
constexpr int IDC_WIZ_ACC_QUESTION = 3270;
constexpr int IDC_WIZ_EMPTY_ICON = 1326;
constexpr int IDC_WIZ_EMPTY_FRAME = 1327;
constexpr int IDC_VIS_DEFAULT = 3248;
constexpr int IDC_VIS_HIDDEN = 3249;
constexpr int IDC_VIS_EMPTY = 3250;
constexpr int IDC_VIS_VISIBLE = 3251;
constexpr int IDC_ACC_DEFAULT = 3252;
constexpr int IDC_ACC_NO_ACCESS = 3253;
constexpr int IDC_ACC_READ_ONLY = 3254;
constexpr int IDC_ACC_FULL = 3255;
// Select and set the password; its properties.
constexpr int IDC_WIZ_FIRST_PASSWORD_RADIO = 1580; // one radio a password, up to four
constexpr int IDC_WIZ_PASSWORD = 1000;
constexpr int IDC_WIZ_CONFIRM = 1002;
constexpr int IDC_WIZ_PASSWORD_LABEL = 1368;
constexpr int IDC_WIZ_CONFIRM_LABEL = 1369;
constexpr int IDC_WIZ_DELETE = 1332;
constexpr int IDC_WIZ_SHOW_PASSWORDS = 1065;
constexpr int IDC_WIZ_WHO_GROUP = 1370;
constexpr int IDC_WIZ_LOCAL = 1331;
constexpr int IDC_WIZ_NETWORK = 1335;
constexpr int IDC_WIZ_ACCESS_GROUP = 1371;
constexpr int IDC_WIZ_FULL = 1336;
constexpr int IDC_WIZ_READ_ONLY = 1337;
constexpr int IDC_WIZ_OPTIONS_GROUP = 1372;
constexpr int IDC_WIZ_NOTIFY = 1344;
constexpr int IDC_WIZ_LOCK_EXPLORER = 1343;
constexpr int IDC_WIZ_LOCK_SCREEN = 1354;
constexpr int IDC_WIZ_CLEAR_HISTORY = 1363;
constexpr int IDL_SHOW_PASSWORDS = 40150;
constexpr int IDL_WIZ_USER_HEADER = 40275;
constexpr int IDL_WIZ_USER_LABEL = 40276; // "%s" is the item
constexpr int IDL_WIZ_SELECT_HEADER = 40277;
constexpr int IDL_WIZ_SELECT_FOLDER_HEADER = 40278;
constexpr int IDL_WIZ_PATH_LABEL = 40279;
constexpr int IDL_WIZ_DROP_NOTE = 40280;
constexpr int IDL_WIZ_FOLDER_PATH_LABEL = 40281;
constexpr int IDL_WIZ_METHOD_HEADER = 40282;
constexpr int IDL_WIZ_METHOD_QUESTION = 40283;
constexpr int IDL_WIZ_LOCK = 40284;
constexpr int IDL_WIZ_FILE_NOTE = 40285;
constexpr int IDL_WIZ_RESTRICT = 40286;
constexpr int IDL_WIZ_RESTRICT_NOTE = 40287;
constexpr int IDL_WIZ_VISIBILITY_HEADER = 40288;
// What each visibility and access choice means, for a folder or a file.
constexpr int IDL_WIZ_VIS_DEFAULT_NOTE = 40290;
constexpr int IDL_WIZ_VIS_HIDDEN_FOLDER_NOTE = 40291;
constexpr int IDL_WIZ_VIS_HIDDEN_FILE_NOTE = 40292;
constexpr int IDL_WIZ_VIS_EMPTY_NOTE = 40293;
constexpr int IDL_WIZ_VIS_VISIBLE_FOLDER_NOTE = 40294;
constexpr int IDL_WIZ_VIS_VISIBLE_FILE_NOTE = 40295;
constexpr int IDL_WIZ_ACC_DEFAULT_NOTE = 40298;
constexpr int IDL_WIZ_ACC_NONE_FOLDER_NOTE = 40299;
constexpr int IDL_WIZ_ACC_READ_ONLY_FOLDER_NOTE = 40300;
constexpr int IDL_WIZ_ACC_FULL_FOLDER_NOTE = 40301;
constexpr int IDL_WIZ_ACC_NONE_FILE_NOTE = 40302;
constexpr int IDL_WIZ_ACC_READ_ONLY_FILE_NOTE = 40303;
constexpr int IDL_WIZ_ACC_FULL_FILE_NOTE = 40304;
constexpr int IDL_WIZ_ACCESS_HEADER = 40296;
constexpr int IDL_WIZ_SELECT_PASSWORD_HEADER = 40305;
constexpr int IDL_WIZ_SELECT_PASSWORD_LABEL = 40306; // "%s" is the folder
constexpr int IDL_WIZ_SET_PASSWORD_LABEL = 40309;    // "%s" is the folder
constexpr int IDL_WIZ_PASSWORD = 40310;
constexpr int IDL_WIZ_CONFIRM = 40311;
constexpr int IDL_WIZ_DELETE = 40312;
constexpr int IDL_WIZ_PROPERTIES_HEADER = 40313;
constexpr int IDL_WIZ_PROPERTIES_LABEL = 40314; // "%s" is the folder
constexpr int IDL_WIZ_WHO_GROUP = 40315;
constexpr int IDL_WIZ_LOCAL = 40316;
constexpr int IDL_WIZ_NETWORK = 40317;
constexpr int IDL_WIZ_ACCESS_GROUP = 40318;
constexpr int IDL_WIZ_FULL = 40319;
constexpr int IDL_WIZ_READ_ONLY = 40320;
constexpr int IDL_WIZ_NOTIFY = 40321;
constexpr int IDL_WIZ_LOCK_EXPLORER = 40322;
constexpr int IDL_WIZ_LOCK_SCREEN = 40323;
constexpr int IDL_WIZ_CLEAR_HISTORY = 40324;
constexpr int IDL_OPTIONS_GROUP = 50026;
constexpr int IDL_DESCRIPTION_TITLE = 50027;
