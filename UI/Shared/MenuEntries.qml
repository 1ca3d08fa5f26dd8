import QtQml

// The entries of a ContextMenu that makes them when it first opens, in their order:
// ContextMenuItems and submenus.
QtObject {
    default property list<QtObject> entries
}
