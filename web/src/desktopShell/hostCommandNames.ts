// Names of the host operations the page calls beyond the program's own commands: the framework's
// window, event, opener and dialog operations, and the current window's drag-and-drop events. The
// native host implements and grants exactly these.

export const windowCommands = {
  listAll: 'plugin:window|get_all_windows',
  startDragging: 'plugin:window|start_dragging',
  minimize: 'plugin:window|minimize',
  unminimize: 'plugin:window|unminimize',
  toggleMaximize: 'plugin:window|toggle_maximize',
  close: 'plugin:window|close',
  hide: 'plugin:window|hide',
  show: 'plugin:window|show',
  setFocus: 'plugin:window|set_focus',
} as const;

export const eventCommands = {
  emitToAll: 'plugin:event|emit',
} as const;

export const openerCommands = {
  openUrl: 'plugin:opener|open_url',
  revealItemInDir: 'plugin:opener|reveal_item_in_dir',
} as const;

export const dialogCommands = {
  open: 'plugin:dialog|open',
  save: 'plugin:dialog|save',
} as const;

/** Host events of the current window's file drag-and-drop; positions in physical pixels. */
export const dragDropEvents = {
  enter: 'drag-enter',
  over: 'drag-over',
  drop: 'drag-drop',
  leave: 'drag-leave',
} as const;

/**
 * The framework's drag-out of files to other applications. Arguments: `item` (the file paths),
 * `image` (the drag picture, a PNG as base64), `mode` ("copy") and `onEvent` (the name of the
 * host event that carries every step of this drag to the calling window, as `{ result, cursorPos }`
 * with `result` "Dropped" or "Cancelled"). The command answers once the drag has ended.
 */
export const dragCommands = {
  startDrag: 'plugin:drag|start_drag',
} as const;
