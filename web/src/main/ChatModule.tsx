// The workbench's chat module: the chat panel in its workbench form.
import { memo } from 'react';
import { ChatPanel } from '../design-shell/chat/panel/ChatPanel';
import type { WorkbenchModuleProps } from './moduleIds';

export const ChatModule = memo(function ChatModule({ active }: WorkbenchModuleProps) {
  return <ChatPanel variant="workbench" active={active} />;
});
