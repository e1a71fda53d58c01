// Resource ids of the program: dialog templates, controls, strings, menu
// commands and icons.
#pragma once

inline constexpr unsigned IDD_ABOUTBOX = 100;
inline constexpr unsigned IDS_ABOUTBOX = 101;
inline constexpr unsigned IDD_RETRIEVAL_DIALOG = 102;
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

// A window-menu command: its low four bits must be free, the window system
// uses them.
inline constexpr unsigned IDM_ABOUTBOX = 0x0010;
static_assert((IDM_ABOUTBOX & 0xFFF0) == IDM_ABOUTBOX);
static_assert(IDM_ABOUTBOX < 0xF000);
