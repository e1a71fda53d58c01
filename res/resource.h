// Resource ids of the program: dialog templates, controls, strings, menu
// commands and icons.
#pragma once

inline constexpr unsigned IDD_ABOUTBOX = 100;
inline constexpr unsigned IDS_ABOUTBOX = 101;
inline constexpr unsigned IDD_RETRIEVAL_DIALOG = 102;
inline constexpr unsigned IDD_PORTS_DIALOG = 103;
inline constexpr unsigned IDS_MIDIPORTS = 104;  // the window menu's entry for the ports dialog
inline constexpr unsigned IDS_SENDFILES = 105;  // ... and for sending program files
inline constexpr unsigned IDS_VERIFY = 106;     // ... and for reading every program twice
inline constexpr unsigned IDS_HELPMENU = 110;   // the Menu button's Help entry
inline constexpr unsigned IDI_APP_ICON = 129;

inline constexpr int IDC_START_PROGRAM = 1000;
inline constexpr int IDC_END_PROGRAM = 1001;
inline constexpr int IDC_STATUS = 1002;
inline constexpr int IDC_GO = 1003;
inline constexpr int IDC_SAVE_AS_PROGRAM = 1004;
inline constexpr int IDC_STOP = 1005;
inline constexpr int IDC_DEST_DIR = 1006;
inline constexpr int IDC_ABOUT = 1007;
// How far a run is through its range; a thin bar under the status text.
inline constexpr int IDC_PROGRESS = 1008;
// "...": a folder chooser that fills in the destination.
inline constexpr int IDC_BROWSE_DEST = 1009;

// The ports dialog: the driver, the input and output lists, the line under
// them, and Refresh.
inline constexpr int IDC_PORTS_DRIVER = 1010;
inline constexpr int IDC_PORTS_INPUT = 1011;
inline constexpr int IDC_PORTS_OUTPUT = 1012;
inline constexpr int IDC_PORTS_NOTICE = 1013;
inline constexpr int IDC_PORTS_REFRESH = 1014;

// The main dialog's Menu button (the window menu's entries and Help), the
// line under the status group that sums up the last run, and Open Folder
// beside it.
inline constexpr int IDC_MENU = 1020;
inline constexpr int IDC_SUMMARY = 1021;
inline constexpr int IDC_OPEN_FOLDER = 1022;
// Under them: a run of the programs the last run did not save, and the list
// of those programs with why.
inline constexpr int IDC_RETRY_NOT_SAVED = 1023;
inline constexpr int IDC_NOT_SAVED_DETAILS = 1024;

// Window-menu commands: their low four bits must be free, the window system
// uses them, and they stay below its own (0xF000 and up).
inline constexpr unsigned IDM_ABOUTBOX = 0x0010;
inline constexpr unsigned IDM_MIDIPORTS = 0x0030;
inline constexpr unsigned IDM_SENDFILES = 0x0040;
inline constexpr unsigned IDM_VERIFY = 0x0050;
inline constexpr unsigned IDM_HELPMENU = 0x0080;  // the Menu button's Help: F1
static_assert((IDM_ABOUTBOX & 0xFFF0) == IDM_ABOUTBOX && IDM_ABOUTBOX < 0xF000);
static_assert((IDM_MIDIPORTS & 0xFFF0) == IDM_MIDIPORTS && IDM_MIDIPORTS < 0xF000);
static_assert((IDM_SENDFILES & 0xFFF0) == IDM_SENDFILES && IDM_SENDFILES < 0xF000);
static_assert((IDM_VERIFY & 0xFFF0) == IDM_VERIFY && IDM_VERIFY < 0xF000);
static_assert((IDM_HELPMENU & 0xFFF0) == IDM_HELPMENU && IDM_HELPMENU < 0xF000);
