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
