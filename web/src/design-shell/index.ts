import './design-shell.css';

export { AppFrame } from './AppFrame';
export {
  openFileDialog,
  saveFileDialog,
  type OpenDialogOptions,
  type SaveDialogOptions,
  type DialogFilter,
} from './fileDialogs';
