import './design-shell.css';

export { AppFrame } from './AppFrame';
