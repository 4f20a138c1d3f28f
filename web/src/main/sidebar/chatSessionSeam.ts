// Where the sidebar tells the chat pages that a chat was deleted. The chat client owns the
// announcement (a window event and a broadcast to the other windows); until it is part of this
// page, a deletion is only seen through the refreshed queries.
export type ChatDeletedListener = (chatId: number) => void;

let announce: ChatDeletedListener = () => {};

/** Installs the chat client's announcement; returns the function that removes it again. */
export function setChatSessionDeletedAnnouncer(next: ChatDeletedListener): () => void {
  announce = next;
  return () => {
    if (announce === next) announce = () => {};
  };
}

export function notifyChatSessionDeleted(chatId: number): void {
  announce(chatId);
}
