// The smaller parts of the chat panel, each self-contained; the panel wires them to the turn
// controller.
export { TypewriterText, typewriterStepMs, typewriterStepSize, type TypewriterTextProps } from './TypewriterText';
export { parseSmartSearchResult, smartSearchCardLimit, type SmartSearchResult, type SmartSearchSound } from './smartSearch/smartSearchResult';
export { llmErrorText } from './smartSearch/llmErrorText';
export { ChatAudioPreview, type ChatAudioPreviewProps } from './smartSearch/ChatAudioPreview';
export { ClarificationCard, clarificationCancelChoice, type ClarificationCardProps } from './ClarificationCard';
export { QuickChatList, recentQuickChatCount, type QuickChatListProps } from './QuickChatList';
export { relativeTimeLabel, sortSessionsNewestFirst, type QuickChatSession } from './relativeTime';
export * from './skills';
