import { emitPageEvent, pageEvents } from '../../../desktopShell';

export const showToast = (message: string): void => emitPageEvent(pageEvents.toast, { message });
