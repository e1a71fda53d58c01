// Command, message-box and menu values as the dialogs and their callers use
// them; the numbers are the ones the resources and tests refer to.
#pragma once

namespace kelvara::framework {

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;
// A message box's own button beside OK (MessageBoxRequest::extraLabel).
inline constexpr int IDEXTRA = 100;

inline constexpr unsigned ID_HELP = 0xE146;   // F1
inline constexpr unsigned SC_CLOSE = 0xF060;  // the window menu's Close

// Message box types: the buttons in bits 0 to 3, an icon in bits 4 to 7,
// the default button in bits 8 to 11.
inline constexpr unsigned MB_OK = 0x00;
inline constexpr unsigned MB_OKCANCEL = 0x01;
inline constexpr unsigned MB_YESNO = 0x04;
inline constexpr unsigned MB_TYPEMASK = 0x0F;
inline constexpr unsigned MB_ICONSTOP = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_ICONMASK = 0xF0;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;  // the second button (Cancel) is the default
inline constexpr unsigned MB_DEFMASK = 0xF00;

inline constexpr unsigned MF_STRING = 0x0000;
inline constexpr unsigned MF_ENABLED = 0x0000;
inline constexpr unsigned MF_GRAYED = 0x0001;
inline constexpr unsigned MF_UNCHECKED = 0x0000;
inline constexpr unsigned MF_CHECKED = 0x0008;
inline constexpr unsigned MF_SEPARATOR = 0x0800;

}  // namespace kelvara::framework
