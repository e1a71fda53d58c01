// A dialog template as data: the window's size and caption and its controls
// in template order, all in dialog units. The framework builds the window
// from it; the order of the controls is their tab and stacking order.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kelvara::framework {

struct DialogRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const DialogRect&, const DialogRect&) = default;
};

enum class ControlKind {
    PushButton,
    DefaultPushButton,
    Edit,
    Static,      // text label
    StaticIcon,  // shows an icon resource at its own size
    GroupBox,
    ProgressBar,  // a thin bar without text; never takes the focus
    ComboBox,     // a drop-down list to choose one entry from (the rect is the closed box)
    ListBox,      // a list to choose one entry from
    MenuButton,   // a push button that opens a menu (CDialog::SetButtonMenu)
    ButtonBox,    // a row that holds the buttons marked inButtonBox, in the desktop's order
};

inline constexpr int kNoControlId = -1;

struct ControlTemplate {
    int id = kNoControlId;
    ControlKind kind = ControlKind::Static;
    // What the control shows. A '&' in a button's text marks its access key;
    // in a label's, the key that moves the focus to the control after it.
    std::string_view text;
    DialogRect rect;
    bool wordWrap = false;  // multi-line static text
    unsigned iconId = 0;    // StaticIcon only
    // A push button placed in the ButtonBox before it (its rect is not
    // used): IDOK takes the accept place, IDCANCEL the reject one, any other
    // an action's.
    bool inButtonBox = false;
    // In a resizable dialog: beside the control before it, on its row,
    // rather than on a row of its own under it.
    bool besidePrevious = false;
    // In a resizable dialog, the share of the room the window gains that
    // the control takes: across its row for a control beside another, down
    // the dialog for one that starts a row. 0 keeps its own size.
    int stretch = 0;
};

struct DialogTemplate {
    unsigned id = 0;
    int width = 0;  // client area, dialog units
    int height = 0;
    std::string_view caption;
    bool applicationWindow = false;  // a top-level window of its own (taskbar entry)
    std::span<const ControlTemplate> controls;
    // Laid out in rows, top to bottom in template order, and sized by the
    // user: the controls' rects are not used, the window's size is the one
    // it opens at where the screen has room, and wrapped text always gets
    // the lines it needs. Otherwise fixed at its size, each control at its
    // rect.
    bool resizable = false;
};

}  // namespace kelvara::framework
