// Window events the sound library receives, and its toast.
export const openPlaylistEvent = 'quillarby:open-playlist';
export const toggleInspectorEvent = 'quillarby:toggle-inspector';

export const showToast = (message: string): void => {
  window.dispatchEvent(new CustomEvent('quillarby:toast', { detail: { message } }));
};
