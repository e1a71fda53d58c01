// Gives the icon library a translation unit of its own; the icons
// themselves come from Qt's resource compiler.
namespace kelvara::res {
int iconLibraryAnchor() {
    return 0;
}
}  // namespace kelvara::res
